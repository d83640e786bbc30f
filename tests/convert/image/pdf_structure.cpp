/*
 * Picks parts out of a PDF by plain text search and asks qpdf about the rest. The search is no PDF
 * parser: it relies on the exact spacing, line breaks and object numbers of the files under test.
 */
#include "pdf_structure.h"

#include <cstdlib>

#include "platform/files.h"
#include "platform/utf.h"
#include "run_command.h"

namespace quillet::test {

std::string ReadBytes(const std::u16string& path) {
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

std::string ObjectBody(const std::string& pdf, int number) {
    const std::string head = std::to_string(number) + " 0 obj\n";
    // The first match counts, so looking for object 2 finds it ahead of "12 0 obj" because lower
    // numbers are written first.
    std::size_t start = pdf.find(head);
    if (start == std::string::npos) return {};
    start += head.size();
    std::size_t end = pdf.find("\nendobj", start);
    return end == std::string::npos ? std::string() : pdf.substr(start, end - start);
}

std::string ImageStreamBytes(const std::string& pdf) {
    const std::string body = ObjectBody(pdf, 4);
    std::size_t length = body.find("/Length ");
    std::size_t data = body.find(">>\nstream\n");
    if (length == std::string::npos || data == std::string::npos) return {};
    // 8 is the size of "/Length " and, below, 10 that of ">>\nstream\n". Cutting by the length
    // leaves out the line break before "endstream".
    std::size_t n = std::strtoull(body.c_str() + length + 8, nullptr, 10);
    return body.substr(data + 10, n);
}

std::string MediaBox(const std::string& pdf) {
    const std::string body = ObjectBody(pdf, 3);
    std::size_t start = body.find("/MediaBox [");
    if (start == std::string::npos) return {};
    start += 11;
    return body.substr(start, body.find(']', start) - start);
}

bool QpdfCheckPasses(const std::u16string& pdf) {
    // qpdf exits with 3 for mere warnings, so these fail too.
    return RunCommand({"qpdf", "--check", ToUtf8(pdf)}).exitCode == 0;
}

int QpdfPageCount(const std::u16string& pdf) {
    CommandResult r = RunCommand({"qpdf", "--show-npages", ToUtf8(pdf)});
    return r.exitCode == 0 ? std::atoi(r.out.c_str()) : -1;
}

std::string QpdfJson(const std::u16string& pdf) { return RunCommand({"qpdf", "--json", ToUtf8(pdf)}).out; }

}  // namespace quillet::test
