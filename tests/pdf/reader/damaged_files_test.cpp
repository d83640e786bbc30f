// Small hand-damaged files, one for each kind of damage the reader rebuilds
// or tolerates, each with the page count qpdf reports for it. Each is merged
// alone: it must give at least qpdf's pages, carry the page's content, and
// (when qpdf is installed) make a file that `qpdf --check` accepts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/merge/combine_stage.h"
#include "pdf/merge/input_stage.h"
#include "pdf/merge/merged_file.h"
#include "pdf/reader/pdf_document.h"
#include "pdf_fixture.h"
#include "platform/files.h"
#include "platform/utf.h"
#include "run_command.h"

namespace quillet {
namespace {

using test::PdfFile;

const std::string kContent = "q 0 0 1 rg 10 10 50 50 re f Q %first";
// The content stream as the merger writes it.
const std::string kStreamOut = "/Length 36 >>\nstream\n" + kContent + "\nendstream";

// Catalog 1, page tree 2, page 3 and its content stream 4.
PdfFile OnePage(const std::string& content = kContent, const std::string& mediaBox = "[0 0 200 200]") {
    PdfFile file;
    file.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    file.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    file.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox " + mediaBox + " /Contents 4 0 R >>");
    file.Stream(4, "", content);
    return file;
}

std::string Complete(PdfFile file) {
    file.ClassicXref("/Root 1 0 R");
    return file.bytes;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Junk before "%PDF-" (mail headers, a byte-order mark); the offsets count
// from the header, as most such files do, or from the file's start.
std::string JunkBeforeHeader(bool offsetsFromFileStart) {
    const std::string junk = "From: scanner@example.com\r\nSubject: scan\r\n\r\n";
    if (!offsetsFromFileStart) return junk + Complete(OnePage());
    PdfFile file = OnePage();
    file.bytes = junk + file.bytes;
    for (auto& [number, offset] : file.offsets) offset += junk.size();
    return Complete(file);
}

// An editor's incremental update (a new content stream) whose own table is
// broken, so that the chain fails: the newest definition must win.
std::string UpdateWithBrokenTable() {
    PdfFile file = OnePage();
    file.bytes = Complete(file);
    file.Stream(4, "", "q 1 0 0 rg 10 10 50 50 re f Q %second");
    const std::uint64_t table = file.bytes.size();
    file.bytes += "xref\n0 1\n0000000000 65535 f \n4 1\n00000000xx 00000 n \ntrailer\n<< /Size 5 /Root 1 0 R >>\n";
    file.StartXref(table);
    return file.bytes;
}

// `count` incremental updates, each with a new content stream.
std::string ManyUpdates(int count) {
    PdfFile file = OnePage();
    std::uint64_t previous = file.bytes.size();
    file.ClassicXref("/Root 1 0 R");
    for (int update = 1; update <= count; ++update) {
        file.bytes.resize(file.bytes.rfind("startxref"));
        const std::uint64_t object = file.Stream(4, "", "q 0 0 1 rg 10 10 50 50 re f Q %update" + std::to_string(update));
        const std::uint64_t table = file.bytes.size();
        char row[32];
        std::snprintf(row, sizeof row, "%010llu 00000 n \n", static_cast<unsigned long long>(object));
        file.bytes += "xref\n4 1\n" + std::string(row) + "trailer\n<< /Size 5 /Root 1 0 R /Prev " +
                      std::to_string(previous) + " >>\n";
        file.StartXref(table);
        previous = table;
    }
    return file.bytes;
}

// A classic table whose section points "Prev" at itself.
std::string PrevToItself() {
    PdfFile file = OnePage();
    const std::uint64_t table = file.bytes.size();
    file.ClassicXref("/Root 1 0 R /Prev " + std::to_string(table));
    return file.bytes;
}

// How a hybrid file's update lists its new page.
struct HybridUpdate {
    bool inObjectStream = false;  // the page sits in an object stream (a type 2 row)
    bool pngRows = false;         // the rows carry PNG predictor tag bytes, as writers store them
    bool unreadable = false;      // /XRefStm names something that is no cross-reference stream
};

// A hybrid file: the update's page (a new size) is listed only in the
// cross-reference stream that the classic trailer names with /XRefStm; the
// older section lists the old page.
std::string Hybrid(HybridUpdate how = {}) {
    PdfFile file = OnePage();
    file.bytes = Complete(file);
    const std::uint64_t oldTable = file.bytes.rfind("xref\n0 5");
    file.bytes.resize(file.bytes.rfind("startxref"));
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 100] /Contents 4 0 R >>";
    std::string rows;
    std::vector<int> listed{5};  // what the classic section lists
    if (how.inObjectStream) {
        const std::string header = "3 0 ";
        file.Stream(6, "/Type /ObjStm /N 1 /First " + std::to_string(header.size()), header + page);
        rows = test::Field(2, 1) + test::Field(6, 2) + test::Field(0, 1);
        listed.push_back(6);
    } else {
        rows = test::Field(1, 1) + test::Field(file.Object(3, page), 2) + test::Field(0, 1);
    }
    const std::string encoding =
        how.pngRows ? "/Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 4 >> " : "";
    const std::uint64_t stream = file.Stream(5, "/Type /XRef /Size 7 /W [1 2 1] /Index [3 1] " + encoding,
                                             how.pngRows ? test::Compress(test::PngUpRows(rows, 4)) : rows);
    const std::uint64_t table = file.bytes.size();
    file.bytes += "xref\n0 1\n0000000000 65535 f \n";
    for (int number : listed) {
        char row[32];
        std::snprintf(row, sizeof row, "%010llu 00000 n \n", static_cast<unsigned long long>(file.offsets[number]));
        file.bytes += std::to_string(number) + " 1\n" + row;
    }
    const std::uint64_t named = how.unreadable ? file.offsets[1] : stream;
    file.bytes += "trailer\n<< /Size 7 /Root 1 0 R /Prev " + std::to_string(oldTable) + " /XRefStm " +
                  std::to_string(named) + " >>\n";
    file.StartXref(table);
    return file.bytes;
}

// The content stream written with another dictionary and data around the
// keyword, the table computed afterwards.
std::string WithContentStream(const std::string& streamText) {
    PdfFile file = OnePage();
    file.bytes.resize(file.offsets[4]);
    file.Object(4, streamText);
    return Complete(file);
}

std::string NestedArray(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
}

struct DamagedFile {
    const char* name;
    std::string bytes;
    int qpdfPages;             // what `qpdf --show-npages` reports for the file
    int pages;                 // what the merge gives (at least qpdfPages)
    std::string mustContain;   // in the merged file
    std::string mustNotContain = "\x01";
};

std::vector<DamagedFile> DamagedFiles() {
    const std::string good = Complete(OnePage());
    const std::string body = good.substr(0, good.find("xref\n"));
    return {
        // Header and trailing junk.
        {"junk before %PDF-, offsets from the header", JunkBeforeHeader(false), 1, 1, "%first"},
        {"junk before %PDF-, offsets from the file start", JunkBeforeHeader(true), 1, 1, "%first"},
        {"junk after %%EOF", good + std::string(2000, '\0') + "garbage trailer <<\n", 1, 1, "%first"},
        // Cross-reference data that do not read: rebuilt from the objects.
        // Truncated downloads lose the table and startxref.
        {"no startxref", body, 0, 1, "%first"},
        {"a broken table row", Replace(good, "00000 n \n", "0000x n \n"), 1, 1, "%first"},
        {"startxref into nowhere", good.substr(0, good.rfind("startxref")) + "startxref\n7\n%%EOF\n", 1, 1,
         "%first"},
        // Writers that put the trailer in a hex string or leave it out.
        {"trailer as a hex string", Replace(good, "<< /Size 5 /Root 1 0 R >>", "<2F526F6F74>"), 0, 1, "%first"},
        {"no trailer: the catalog by its /Type", body + "xref\n0 1\n0000000000 65535 f \n", 0, 1, "%first"},
        {"an update with a broken table: newest definition wins", UpdateWithBrokenTable(), 1, 1, "%second",
         "%first"},
        // Chains: files edited many times, and sections that loop.
        {"30 incremental updates", ManyUpdates(30), 1, 1, "%update30", "%update29"},
        {"Prev pointing at its own section", PrevToItself(), 1, 1, "%first"},
        // A hybrid file's newer page is only in its /XRefStm stream, whose
        // entries outrank the older section's.
        {"objects only in /XRefStm", Hybrid(), 1, 1, "/MediaBox [0 0 300 100]", "/MediaBox [0 0 200 200]"},
        // Rows with PNG tag bytes that only name an object stream: no row
        // points at an object header, so a wrong predictor must be told by
        // the stream numbers it makes up.
        {"/XRefStm naming an object stream, PNG rows", Hybrid({.inObjectStream = true, .pngRows = true}), 1, 1,
         "/MediaBox [0 0 300 100]", "/MediaBox [0 0 200 200]"},
        // Mail headers before such a file: its rows count from the header.
        {"junk before %PDF-, /XRefStm with PNG rows",
         "From: scanner@example.com\r\n\r\n" + Hybrid({.pngRows = true}), 1, 1, "/MediaBox [0 0 300 100]",
         "/MediaBox [0 0 200 200]"},
        // A /XRefStm that does not read: the older section does not stand in
        // for it; the file is rebuilt, newest definition first.
        {"/XRefStm that does not read", Hybrid({.unreadable = true}), 1, 1, "/MediaBox [0 0 300 100]",
         "/MediaBox [0 0 200 200]"},
        // Streams.
        // Writers that pad the keyword line.
        {"spaces after the stream keyword",
         WithContentStream("<< /Length 36 >>\nstream  \r\n" + kContent + "\nendstream"), 1, 1, kStreamOut},
        // Editors that change a stream and not its /Length; writers that
        // leave it 0 (images too) or count the keyword's line end.
        {"/Length too short", WithContentStream("<< /Length 20 >>\nstream\n" + kContent + "\nendstream"), 1, 1,
         kStreamOut},
        {"/Length 0 with data", WithContentStream("<< /Length 0 >>\nstream\n" + kContent + "\nendstream"), 1, 1,
         kStreamOut},
        {"/Length past endstream", WithContentStream("<< /Length 90 >>\nstream\n" + kContent + "\nendstream"), 1, 1,
         kStreamOut},
        {"/Length an unreadable reference",
         WithContentStream("<< /Length 9 0 R >>\nstream\n" + kContent + "\nendstream"), 1, 1, kStreamOut},
        // Parser tolerance.
        {"a trailer key without a value", Replace(good, "/Root 1 0 R >>", "/Root 1 0 R /Something >>"), 1, 1,
         "%first"},
        {"endobj missing everywhere", Replace(Replace(good, "endobj\n", ""), "endobj\n", ""), 1, 1, "%first"},
        {"a page dictionary left open", Replace(good, "/Contents 4 0 R >>", "/Contents 4 0 R"), 1, 1, "%first"},
        {"a page entry nested 100,000 deep",
         Replace(good, "/Contents 4 0 R >>", "/Contents 4 0 R /Deep " + NestedArray(100000) + " >>"), 1, 1,
         "%first"},
    };
}

// The file made by merging `bytes` alone, and its page count.
std::string MergeAlone(const std::string& bytes, int& pages) {
    MergeUnit unit;
    unit.path = u"damaged.pdf";
    unit.title = u"damaged";
    {
        PdfDocument document(unit.log);
        const bool opened = document.OpenBytes(bytes);
        CollectMergeUnit(unit, document, opened);
    }
    pages = static_cast<int>(unit.pages.size());
    if (unit.outcome != MergeUnit::Outcome::Pages) return {};
    PdfMerger merger;
    MergeLog log;
    CombineUnit(merger, unit, log);
    return BuildMergedFile(merger);
}

TEST(DamagedFilesTest, EachOpensWithAtLeastQpdfsPages) {
    const bool haveQpdf = test::HaveProgram("qpdf");
    std::u16string folder;
    if (haveQpdf) {
        folder = MakePrivateFolder(TempFolderPath(), u"quillet-damaged-");
        ASSERT_FALSE(folder.empty());
    }
    for (const DamagedFile& c : DamagedFiles()) {
        SCOPED_TRACE(c.name);
        ASSERT_GE(c.pages, c.qpdfPages);
        int pages = 0;
        const std::string merged = MergeAlone(c.bytes, pages);
        EXPECT_EQ(pages, c.pages);
        EXPECT_NE(merged.find(c.mustContain), std::string::npos);
        EXPECT_EQ(merged.find(c.mustNotContain), std::string::npos);
        if (!haveQpdf) continue;
        // The pinned count is qpdf's own, and qpdf finds nothing broken in the result.
        const std::u16string source = folder + u"source.pdf";
        const std::u16string output = folder + u"merged.pdf";
        RemoveFile(source);
        RemoveFile(output);
        ASSERT_TRUE(WriteNewFile(source, c.bytes));
        ASSERT_TRUE(WriteNewFile(output, merged));
        test::CommandResult count = test::RunCommand({"qpdf", "--show-npages", ToUtf8(source)});
        EXPECT_EQ(count.exitCode == 0 || count.exitCode == 3 ? std::atoi(count.out.c_str()) : 0, c.qpdfPages);
        test::CommandResult check = test::RunCommand({"qpdf", "--check", ToUtf8(output)});
        EXPECT_EQ(check.exitCode, 0) << check.out;
    }
    // Without qpdf the pinned counts stand as they are.
    if (haveQpdf) RemoveTree(folder);
}

}  // namespace
}  // namespace quillet
