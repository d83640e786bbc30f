/*
 * Builds small PDF files as text and finds parts of such files again by plain search. SimplePdf
 * lays out the objects and hands them to BuildTestPdf, which notes where each one starts and
 * writes the cross-reference table from those offsets. ObjectBody and XrefObjectCount rely on the
 * same line layout, so both must follow any change to it.
 */
#include "test_pdf.h"

#include <cstdio>
#include <map>

namespace quillet::test {

std::string BuildTestPdf(const std::vector<TestObject>& objects, std::string_view trailer) {
    std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::map<int, std::size_t> offsets;
    int highest = 0;
    for (const TestObject& object : objects) {
        // Taken before the object is appended. emplace keeps the first offset, so a repeated
        // number is listed at its first copy.
        offsets.emplace(object.number, out.size());
        if (object.number > highest) highest = object.number;
        out += std::to_string(object.number) + " 0 obj\n" + object.body + "\nendobj\n";
    }
    std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(highest + 1) + "\n0000000000 65535 f \n";
    // Numbers without an object get a free row, because the section must run unbroken from 0 to
    // the highest number.
    for (int n = 1; n <= highest; ++n) {
        char row[32];
        auto it = offsets.find(n);
        if (it == offsets.end())
            std::snprintf(row, sizeof row, "0000000000 65535 f \n");
        else
            std::snprintf(row, sizeof row, "%010zu 00000 n \n", it->second);
        out += row;
    }
    out += "trailer\n<< /Size " + std::to_string(highest + 1) + " " + std::string(trailer) + " >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

std::string SimplePdf(int pages, std::string_view tag) {
    std::vector<TestObject> objects;
    std::string kids;
    for (int i = 0; i < pages; ++i) {
        // For i = 1 the page is object 5 and its content object 6.
        int page = 3 + 2 * i, content = page + 1;
        kids += std::to_string(page) + " 0 R ";
        objects.push_back({page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents " +
                                     std::to_string(content) + " 0 R >>"});
        std::string text = "p" + std::to_string(i + 1) + std::string(tag);
        objects.push_back({content, "<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text +
                                        "\nendstream"});
    }
    objects.insert(objects.begin(), {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                     {2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>"}});
    return BuildTestPdf(objects);
}

std::string ObjectBody(std::string_view file, int number) {
    std::string header = std::to_string(number) + " 0 obj\n";
    // The leading newline keeps object 1 from matching inside "11 0 obj".
    std::size_t at = file.find("\n" + header);
    if (at == std::string_view::npos) return "<missing>";
    std::size_t start = at + 1 + header.size();
    std::size_t end = file.find("\nendobj\n", start);
    if (end == std::string_view::npos) return "<missing>";
    return std::string(file.substr(start, end - start));
}

int XrefObjectCount(std::string_view file) {
    std::size_t at = file.rfind("xref\n0 ");
    if (at == std::string_view::npos) return -1;
    // atoi stops at the line end, so "0 5" gives 4, leaving out entry 0.
    return std::atoi(std::string(file.substr(at + 7, 12)).c_str()) - 1;
}

}  // namespace quillet::test
