// Rebuilding the cross-reference entries from the object headers in the file.
#include <gtest/gtest.h>

#include <string>

#include "pdf/reader/pdf_document.h"
#include "pdf_fixture.h"

namespace quillet {
namespace {

using test::Compress;
using test::PdfFile;
using test::ThreeObjects;

// Opens `body` behind a valid but useless table (it lists nothing).
void OpenWithEmptyTable(PdfDocument& doc, const std::string& body) {
    // The table follows the body directly, so the body's size is the startxref offset and offsets
    // within the body stay as written. Its one entry marks object 0 as free, so objects found
    // later must come from the scan.
    std::string bytes = body + "xref\n0 1\n0000000000 65535 f \ntrailer << /Size 1 >>\nstartxref\n" +
                        std::to_string(body.size()) + "\n%%EOF\n";
    ASSERT_TRUE(doc.OpenBytes(bytes)) << ToUtf8(doc.Error());
}

TEST(RepairScanTest, ShiftedOffsetsAreFoundAtTheirTrueOffsets) {
    PdfFile file = ThreeObjects();
    // The file opens although its table points to the wrong places; the damage shows only when no
    // page can be collected.
    file.ClassicXref("/Root 1 0 R", 10);
    PdfDocument doc;
    ASSERT_TRUE(doc.OpenBytes(file.bytes));
    EXPECT_TRUE(doc.CollectPageObjects().empty());
    // This is a copy, taken before the rebuild for the comparison at the end.
    const PdfObject trailer = doc.Trailer();

    ASSERT_TRUE(doc.RebuildByScanning());
    // Only objects 1 to 3 are listed; the rebuilt table has no entry for object 0.
    ASSERT_EQ(doc.Xref().size(), 3u);
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(PdfDocumentInternals::Xref(doc)[n].kind, XrefKind::InFile);
        EXPECT_EQ(PdfDocumentInternals::Xref(doc)[n].offset, static_cast<std::int64_t>(file.offsets[n]));
    }
    EXPECT_EQ(doc.CollectPageObjects(), std::vector<std::int32_t>{3});
    EXPECT_EQ(doc.Trailer().entries.size(), trailer.entries.size());  // the trailer is not rebuilt
}

TEST(RepairScanTest, WhichHeadersCount) {
    struct Case {
        std::string name;
        std::string body;
        std::map<std::int32_t, std::string> expected;  // number -> text of the String found
    };
    // A definition claims its number only if it parses: ">>" does not, so the later object 3 is
    // used. Any byte may stand before the number, but white space is required between the
    // generation and "obj", so "0obj" is no header. The row with a NUL gives its length, 14,
    // because the literal would otherwise end after the 5.
    const Case cases[] = {
        {"first definition wins", "4 0 obj (old) endobj\n4 0 obj (new) endobj\n", {{4, "old"}}},
        {"endobj and a missing space", "endobj 12 0obj (x) endobj\n", {}},
        {"any byte before the number", "abc12 0 obj (x) endobj\n", {{12, "x"}}},
        {"object zero", "0 0 obj (zero) endobj\n", {}},
        {"unparsable first definition", "3 0 obj >> endobj\n3 0 obj (later) endobj\n", {{3, "later"}}},
        {"white space of every kind", std::string("5\0\f7\t\r\nobj (w)", 14), {{5, "w"}}},
        {"no generation", "(a) 6 obj (x)", {}},
        {"number too large", "99999999999 0 obj (x)", {}},
        {"obj at the very start", "obj 1 0 obj (x)", {{1, "x"}}},
    };
    for (const Case& c : cases) {
        PdfDocument doc;
        OpenWithEmptyTable(doc, "%PDF-1.7\n" + c.body + "\n");
        const bool expectFound = !c.expected.empty();
        // A scan that finds no object reports failure, so the rows that expect nothing also expect
        // false.
        EXPECT_EQ(doc.RebuildByScanning(), expectFound) << c.name;
        EXPECT_EQ(doc.Xref().size(), c.expected.size()) << c.name;
        for (const auto& [number, text] : c.expected) EXPECT_EQ(doc.ResolveObject(number).text, text) << c.name;
    }
    PdfDocument doc;
    OpenWithEmptyTable(doc, "%PDF-1.7\n8 3 obj (g)\n");
    ASSERT_TRUE(doc.RebuildByScanning());
    EXPECT_EQ(PdfDocumentInternals::Xref(doc)[8].generation, 3);
    // "%PDF-1.7\n" is 9 bytes long, so the offset points at the object number and not at the word
    // "obj".
    EXPECT_EQ(PdfDocumentInternals::Xref(doc)[8].offset, 9);
}

TEST(RepairScanTest, FailureLeavesTheDocumentUnchanged) {
    PdfFile file = ThreeObjects();
    file.ClassicXref("/Root 1 0 R");
    PdfDocument doc;
    ASSERT_TRUE(doc.OpenBytes(file.bytes));
    doc.ResolveObject(2);
    const auto xref = doc.Xref();
    // Take every header away: the bytes no longer hold "obj" anywhere.
    std::string damaged = file.bytes;
    // Overwriting one letter in place keeps the length, and with it every offset. The search can
    // resume at the same spot because the capital O no longer matches; "endobj" is changed in the
    // same way.
    for (std::size_t at = damaged.find("obj"); at != std::string::npos; at = damaged.find("obj", at)) damaged[at] = 'O';
    PdfDocumentInternals::SetBytes(doc, damaged);
    // Puts the old entries back after the bytes are exchanged, so that the failing scan has a
    // filled table it could spoil.
    PdfDocumentInternals::Xref(doc) = xref;
    doc.ResolveObject(2);
    EXPECT_FALSE(doc.RebuildByScanning());
    EXPECT_EQ(doc.Xref().size(), xref.size());
    // The object resolved just before is still in the cache, so the failed scan has not emptied
    // it.
    EXPECT_EQ(PdfDocumentInternals::CachedCount(doc), 1u);
}

TEST(RepairScanTest, ObjectStreamsAddTheirObjectsUnlessFoundInTheFile) {
    // The header holds pairs of object number and offset, counted from /First, which is the
    // header's length of 8. "(in) " takes 5 bytes, so object 7 starts at 5. Object 3 is also
    // defined in the file itself, which sets up the conflict.
    const std::string header = "3 0 7 5 ";
    const std::string objects = "(in) (seven)";
    const std::string data = header + objects;
    PdfFile file;
    file.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    file.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    file.Object(3, "<< /Type /Page /Parent 2 0 R >>");
    file.Stream(5, "/Type /ObjStm /N 2 /First " + std::to_string(header.size()) + " /Filter /FlateDecode",
                Compress(data));
    PdfDocument doc;
    OpenWithEmptyTable(doc, file.bytes);
    ASSERT_TRUE(doc.RebuildByScanning());
    EXPECT_EQ(PdfDocumentInternals::Xref(doc)[3].kind, XrefKind::InFile);  // the in-file definition is kept
    EXPECT_EQ(PdfDocumentInternals::Xref(doc)[7].kind, XrefKind::InObjectStream);
    EXPECT_EQ(PdfDocumentInternals::Xref(doc)[7].stream, 5);
    EXPECT_EQ(PdfDocumentInternals::Xref(doc)[7].index, 1);
    // The pass keeps only the object stream in the cache, decoded once.
    EXPECT_EQ(PdfDocumentInternals::CachedCount(doc), 1u);
    EXPECT_TRUE(doc.IsCached(5));
    ASSERT_EQ(doc.HasDecodedObjectStream(5), 1u);
    // Read before resolving object 7, so an equal count afterwards proves that the decoded stream
    // was used again.
    const std::uint64_t inflations = doc.InflationCount();
    EXPECT_EQ(doc.ResolveObject(7).text, "seven");
    EXPECT_EQ(doc.InflationCount(), inflations);
    // Object 3 is the page dictionary from the file; the stream's version would be the string "in"
    // and have no entries.
    EXPECT_EQ(FindEntry(doc.ResolveObject(3), "Type")->text, "Page");
}

TEST(RepairScanTest, ScanningManyBrokenStreamsStaysLinear) {
    // Thousands of stream headers without "endstream": each failing search
    // must not walk to the end of the file again.
    std::string body = "%PDF-1.7\n";
    // The body comes to about 1.3 million bytes. Walking to its end for each of the 20000 headers
    // would read around 13 billion bytes. Nothing measures the time, so a quadratic search would
    // show only as a very slow test.
    for (int n = 1; n <= 20000; ++n) body += std::to_string(n) + " 0 obj << >> stream\n" + std::string(40, 'x') + "\n";
    PdfDocument doc;
    OpenWithEmptyTable(doc, body);
    EXPECT_FALSE(doc.RebuildByScanning());
}

}  // namespace
}  // namespace quillet
