// Damaged and hostile files: every operation returns a result, stays inside
// the bytes and ends.
#include <gtest/gtest.h>

#include <string>

#include "pdf/reader/pdf_document.h"
#include "pdf_fixture.h"

namespace quillet {
namespace {

using test::Compress;
using test::Field;
using test::PdfFile;

// Opens the bytes and, when that works, touches every object, the two
// whole-document searches and the repair, as the merger may.
void Exercise(const std::string& bytes) {
    PdfDocument doc;
    if (!doc.OpenBytes(bytes)) {
        EXPECT_FALSE(doc.Error().empty());
        return;
    }
    for (const auto& [number, entry] : doc.Xref()) doc.ResolveObjectRef(number);
    doc.FindCatalog();
    doc.CollectPageObjects();
    if (doc.RebuildByScanning()) doc.CollectPageObjects();
}

// A file with a compressed object stream, an xref stream with a predictor
// and a stream whose length is indirect.
std::string RichFile() {
    PdfFile file;
    file.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    file.Object(2, "<< /Type /Pages /Kids [10 0 R] /Count 1 >>");
    const std::string page = "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>\n";
    const std::string header = "10 0 11 " + std::to_string(page.size()) + " ";
    file.Stream(3, "/Type /ObjStm /N 2 /First " + std::to_string(header.size()) + " /Filter /FlateDecode",
                Compress(header + page + "[1 (a) <41> /N]"));
    file.Object(4, "<< /Length 6 0 R >>\nstream\nBT ET\nendstream");
    file.Object(6, "5");
    std::string rows = file.XrefRows(2);
    rows += Field(2, 1) + Field(3, 2) + Field(0, 1) + Field(2, 1) + Field(3, 2) + Field(1, 1);
    file.StartXref(file.Stream(9,
                               "/Type /XRef /Size 12 /W [1 2 1] /Index [0 7 10 2] /Root 1 0 R "
                               "/Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 4 >>",
                               Compress(test::PngUpRows(rows, 4))));
    return file.bytes;
}

TEST(HostileInputTest, TheRichFileReadsCompletely) {
    PdfDocument doc;
    ASSERT_TRUE(doc.OpenBytes(RichFile())) << ToUtf8(doc.Error());
    EXPECT_EQ(doc.CollectPageObjects(), std::vector<std::int32_t>{10});
    EXPECT_EQ(doc.ResolveObject(11).items.size(), 4u);
    EXPECT_EQ(doc.ResolveObject(4).streamData, "BT ET");
}

TEST(HostileInputTest, EveryTruncationAndByteFlipEnds) {
    const std::string file = RichFile();
    for (std::size_t size = 0; size <= file.size(); ++size) Exercise(file.substr(0, size));
    for (std::size_t at = 0; at < file.size(); ++at) {
        for (char replacement : {'\0', '9', '[', '(', '<', 'R', '\xFF'}) {
            std::string damaged = file;
            damaged[at] = replacement;
            Exercise(damaged);
        }
    }
}

TEST(HostileInputTest, SelfReferringStructuresResolveToNull) {
    PdfFile file;
    file.Object(1, "<< /Length 1 0 R >>\nstream\nabc\nendstream");  // its own length
    file.Object(2, "<< /Length 3 0 R >>\nstream\nabcd\nendstream");
    file.Object(3, "<< /Length 2 0 R >>\nstream\nxy\nendstream");  // lengths of each other
    file.Object(4, "4 0 R");
    file.ClassicXref("");
    PdfDocument doc;
    ASSERT_TRUE(doc.OpenBytes(file.bytes));
    PdfDocumentInternals::Xref(doc)[5] = XrefEntry::InObjectStream(5, 0);  // an object stream said to contain itself
    EXPECT_EQ(doc.ResolveObject(1).streamData, "abc");
    EXPECT_EQ(doc.ResolveObject(2).streamData, "abcd");
    EXPECT_EQ(doc.ResolveObject(3).streamData, "xy");
    EXPECT_EQ(doc.Dereference(MakeReference(4), 1).kind, PdfObjectKind::Reference);
    EXPECT_EQ(doc.ResolveObject(5).kind, PdfObjectKind::Null);
}

TEST(HostileInputTest, LongChainsOfObjectStreamsEnd) {
    // Object n lives in object stream n + 1, for thousands of levels.
    PdfFile file;
    file.Object(1, "(end)");
    file.ClassicXref("");
    PdfDocument doc;
    ASSERT_TRUE(doc.OpenBytes(file.bytes));
    for (int n = 2; n < 100000; ++n) PdfDocumentInternals::Xref(doc)[n] = XrefEntry::InObjectStream(n + 1, 0);
    EXPECT_EQ(doc.ResolveObject(2).kind, PdfObjectKind::Null);
    EXPECT_EQ(doc.CollectPageObjects().size(), 0u);
}

TEST(HostileInputTest, HugeNumbersAreStoredAsZero) {
    // A 400-digit offset after startxref reads as 0, which is not "xref".
    PdfFile file;
    file.Object(1, "[" + std::string(400, '9') + " 1.5]");
    const std::string good = file.bytes;
    PdfDocument doc;
    EXPECT_EQ(test::OpenOutcome(doc, good + "startxref " + std::string(400, '9') + "\n"), "重建: xref 解析失败");
    file.ClassicXref("");
    ASSERT_TRUE(doc.OpenBytes(file.bytes));
    const PdfObject array = doc.ResolveObject(1);
    ASSERT_EQ(array.items.size(), 2u);
    EXPECT_EQ(array.items[0].number, 0.0);
    EXPECT_EQ(array.items[1].number, 1.5);
}

TEST(HostileInputTest, HugeTableCountsEndWithTheData) {
    PdfFile file;
    file.Object(1, "(one)");
    const std::uint64_t table = file.bytes.size();
    file.bytes += "xref\n0 2147483647\n0000000000 65535 f \n";
    file.StartXref(table);
    PdfDocument doc;
    EXPECT_EQ(test::OpenOutcome(doc, file.bytes), "重建: xref 解析失败");

    PdfFile high;
    high.Object(1, "(one)");
    const std::uint64_t at = high.bytes.size();
    high.bytes += "xref\n2147483646 3\n9 0 n \n9 0 n \n9 0 n \ntrailer << >>\n";
    high.StartXref(at);
    ASSERT_TRUE(doc.OpenBytes(high.bytes));
    EXPECT_EQ(doc.Xref().size(), 2u);  // numbers past the 32-bit range are dropped
}

TEST(HostileInputTest, SearchesThatCouldTurnQuadraticStayLinear) {
    // Keywords inside one long comment line: each would skip to its end.
    std::string keywords = "%PDF-1.4\n";
    for (int i = 0; i < 200000; ++i) keywords += "startxref%";
    PdfDocument doc;
    EXPECT_FALSE(doc.OpenBytes(keywords + "\n"));
    EXPECT_EQ(ToUtf8(doc.Error()), "找不到 startxref");
    // Every keyword reaches the 7 after the comment; offset 7 holds no xref.
    EXPECT_FALSE(doc.OpenBytes(keywords + "\n7"));
    EXPECT_EQ(ToUtf8(doc.Error()), "xref 解析失败");

    // Object headers inside one unterminated string: every one of them
    // would read to the end of the file.
    std::string strings = "%PDF-1.7\n";
    for (int n = 1; n <= 100000; ++n) strings += std::to_string(n) + " 0 obj (\n";
    const std::string table = "xref\n0 1\n0000000000 65535 f \ntrailer << /Size 1 >>\nstartxref\n" +
                              std::to_string(strings.size()) + "\n";
    ASSERT_TRUE(doc.OpenBytes(strings + table));
    EXPECT_TRUE(doc.RebuildByScanning());
    EXPECT_FALSE(doc.ParseBudgetLeft());
    EXPECT_EQ(doc.ResolveObject(1).kind, PdfObjectKind::Null);  // nothing more is read
}

// A chain of `sections` small compressed cross-reference streams, each
// decoding to `rows` rows that point at object 1 (when `hit`) or at nothing.
std::string StreamChain(int sections, int rows, bool hit, std::uint64_t& newest) {
    PdfFile file;
    file.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    file.Object(2, "<< /Type /Pages /Kids [] >>");
    std::string data;
    for (int r = 0; r < rows; ++r) data += Field(1, 1) + Field(hit ? file.offsets[1] : 3, 2) + Field(0, 1);
    const std::string compressed = Compress(data);
    std::int64_t previous = -1;
    for (int s = 0; s < sections; ++s) {
        std::string dict = "/Type /XRef /W [1 2 1] /Size " + std::to_string(rows) + " /Filter /FlateDecode";
        if (previous >= 0) dict += " /Prev " + std::to_string(previous);
        previous = static_cast<std::int64_t>(file.Stream(10 + s, dict, compressed));
    }
    newest = static_cast<std::uint64_t>(previous);
    return file.bytes;
}

TEST(HostileInputTest, CrossReferenceRowsAreBudgeted) {
    // Each row is scored once when the first candidate is perfect, and read once.
    struct Case {
        bool hit;
        std::uint64_t rowsPerSection;  // charged
    };
    for (const Case& c : {Case{true, 2 * 1000}, Case{false, 8 * 1000}}) {
        std::uint64_t newest = 0;
        PdfDocument doc;
        PdfDocumentInternals::SetBytes(doc, StreamChain(5, 1000, c.hit, newest));
        std::uint64_t rows = 0;
        EXPECT_TRUE(PdfDocumentInternals::ReadChain(doc, static_cast<std::int64_t>(newest), 0, rows)) << c.hit;
        EXPECT_EQ(rows, 5 * c.rowsPerSection) << c.hit;
    }
    // Near the end of the budget the chain fails after the sections that fit;
    // such a file is rebuilt by scanning instead, at a cost linear in its size.
    std::uint64_t newest = 0;
    PdfDocument doc;
    PdfDocumentInternals::SetBytes(doc, StreamChain(5, 1000, true, newest));
    std::uint64_t rows = 0;
    EXPECT_FALSE(PdfDocumentInternals::ReadChain(doc, static_cast<std::int64_t>(newest), kXrefRowBudget - 5000, rows));
    EXPECT_EQ(rows, kXrefRowBudget + 1000);  // two sections, and the third until its rows
}

TEST(HostileInputTest, DecompressionBombsStayWithinTheBudget) {
    // One stream of 64 MiB of zeros (about 64 KiB compressed) listed as many
    // object streams: each is decoded once, and all together stop at the budget.
    const std::string bomb = Compress(std::string(64u << 20, '\0'));
    PdfFile file;
    file.Stream(1, "/Type /ObjStm /N 1 /First 1 /Filter /FlateDecode", bomb);
    file.ClassicXref("");
    PdfDocument doc;
    ASSERT_TRUE(doc.OpenBytes(file.bytes));
    for (int n = 2; n < 40; ++n) PdfDocumentInternals::Xref(doc)[n] = XrefEntry::InObjectStream(1, 0);
    for (int n = 2; n < 40; ++n) EXPECT_EQ(doc.ResolveObject(n).kind, PdfObjectKind::Null);
    EXPECT_LE(doc.DecodedBytes(), kDecodeBudgetBytes);
    EXPECT_LE(doc.InflationCount(), 2u);
}

}  // namespace
}  // namespace quillet
