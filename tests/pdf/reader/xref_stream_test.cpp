// Cross-reference streams: row layout, subsections and the predictor search.
#include <gtest/gtest.h>

#include <string>

#include "pdf/reader/pdf_document.h"
#include "pdf_fixture.h"

namespace quillet {
namespace {

using test::Compress;
using test::DebugLog;
using test::Field;
using test::PdfFile;
using test::ThreeObjects;

// Appends the cross-reference stream as object 9 and points startxref at it.
std::string WithXrefStream(PdfFile file, const std::string& dict, const std::string& data) {
    // The file is taken by value, so the stream and startxref go into a copy. The caller's bytes
    // and offsets stay as they were, which lets one PdfFile serve several cases and still be
    // compared with afterwards.
    std::uint64_t at = file.Stream(9, dict, data);
    file.StartXref(at);
    return file.bytes;
}

// Checks that objects 1 to 3 are listed as in-file entries at the offsets recorded while the file
// was built, and that object 1 is found as the catalog. The count is asserted before the entry is
// indexed. A failed ASSERT returns from this helper, not from the calling test.
void ExpectThreeObjects(PdfDocument& doc, const PdfFile& file) {
    for (int n = 1; n <= 3; ++n) {
        ASSERT_EQ(doc.Xref().count(n), 1u) << n;
        EXPECT_EQ(PdfDocumentInternals::Xref(doc)[n].kind, XrefKind::InFile);
        EXPECT_EQ(PdfDocumentInternals::Xref(doc)[n].offset, static_cast<std::int64_t>(file.offsets.at(n)));
    }
    EXPECT_EQ(doc.FindCatalog(), 1);
}

TEST(XrefStreamTest, PlainRowsScorePerfectlyWithTheFirstCandidate) {
    PdfFile file = ThreeObjects();
    DebugLog log;
    PdfDocument doc(log.log);
    // With no /Index, /Size 4 stands for objects 0 to 3. Each row is 1+2+1 = 4 bytes, so four rows
    // give the 16 decompressed bytes named in the candidate line below.
    ASSERT_TRUE(doc.OpenBytes(WithXrefStream(
        file, "/Type /XRef /Size 4 /W [1 2 1] /Root 1 0 R /Filter /FlateDecode", Compress(file.XrefRows(2)))))
        << ToUtf8(doc.Error());
    // Scoring looks at the places the rows point to, yet opening must leave no object in the
    // cache.
    EXPECT_TRUE(PdfDocumentInternals::CachedCount(doc) == 0);
    ExpectThreeObjects(doc, file);
    EXPECT_EQ(doc.Xref().count(0), 0u);  // the free row
    const auto candidates = log.Lines("[dbg] xref候选: ");
    // The first candidate already reaches 1000, but seven are still logged: a perfect score does
    // not end the search.
    ASSERT_EQ(candidates.size(), 7u);
    EXPECT_EQ(candidates[0], "[dbg] xref候选: Predictor=1 Columns=4 解压=16字节 得分=1000\n");
    // No /DecodeParms is given, so the declared predictor is reported as 1 and the declared
    // Columns falls back to the row width, 4.
    EXPECT_EQ(log.Lines("[dbg] xref选用 "),
              std::vector<std::string>{"[dbg] xref选用 Predictor=1（声明=1, 声明Columns=4, 行宽=4）得分=1000\n"});
    // The stream's dictionary becomes the trailer, W and Filter included.
    EXPECT_NE(FindEntry(doc.Trailer(), "W"), nullptr);
    EXPECT_EQ(FindEntry(doc.Trailer(), "Root")->refNum, 1);
}

TEST(XrefStreamTest, MislabelledPredictorsAreRecovered) {
    PdfFile file = ThreeObjects();
    // The offset field is 3 bytes here, so a row is 1+3+1 = 5 bytes before PNG Up filtering puts a
    // tag byte in front of it. The same compressed data serves all the cases; what varies is how
    // /DecodeParms describes it.
    const std::string tagged = Compress(test::PngUpRows(file.XrefRows(3), 5));
    struct Case {
        std::string name;
        std::string parms;
        std::string choice;
        std::size_t candidates;
        bool secondColumns;
    };
    // Seven candidates is the usual number. Columns 4 disagrees with the row width 5, so both
    // widths are tried, 2 x 7 = 14. Predictor 10 is not among the usual seven and is tried in
    // addition, giving 8. The choice must be Predictor=15 in each case, whatever was declared.
    const Case cases[] = {
        {"declared 12 with tag bytes", "/DecodeParms << /Predictor 12 /Columns 5 >>",
         "[dbg] xref选用 Predictor=15（声明=12, 声明Columns=5, 行宽=5）得分=1000\n", 7, false},
        {"nothing declared", "", "[dbg] xref选用 Predictor=15（声明=1, 声明Columns=5, 行宽=5）得分=1000\n", 7, false},
        {"wrong columns retried with the row width", "/DecodeParms << /Predictor 15 /Columns 4 >>",
         "[dbg] xref选用 Predictor=15（声明=15, 声明Columns=4, 行宽=5）得分=1000\n", 14, true},
        {"unusual declared value", "/DecodeParms << /Predictor 10 /Columns 5 >>",
         "[dbg] xref选用 Predictor=15（声明=10, 声明Columns=5, 行宽=5）得分=1000\n", 8, false},
    };
    for (const Case& c : cases) {
        DebugLog log;
        PdfDocument doc(log.log);
        ASSERT_TRUE(doc.OpenBytes(
            WithXrefStream(file, "/Type /XRef /Size 4 /W [1 3 1] /Filter /FlateDecode " + c.parms, tagged)))
            << c.name;
        ExpectThreeObjects(doc, file);
        EXPECT_EQ(log.Lines("[dbg] xref选用 "), std::vector<std::string>{c.choice}) << c.name;
        const auto candidates = log.Lines("[dbg] xref候选: ");
        EXPECT_EQ(candidates.size(), c.candidates) << c.name;
        // The last candidate always uses the real row width of 5. Columns=4 comes first just in
        // the case that declares it, so the declared width is tried before the fallback.
        EXPECT_EQ(candidates.back().find("Columns=5") != std::string::npos, true) << c.name;
        EXPECT_EQ(candidates.front().find("Columns=4") != std::string::npos, c.secondColumns) << c.name;
    }
}

TEST(XrefStreamTest, SubsectionsTypesAndWidths) {
    PdfFile file = ThreeObjects();
    // Builds one 4-byte row for /W [1 2 1]: the type, a two-byte value and a one-byte value. What
    // the last two mean depends on the type.
    auto row = [](int type, std::uint64_t a, int b) { return Field(type, 1) + Field(a, 2) + Field(b, 1); };
    const std::string o1 = row(1, file.offsets[1], 0), o2 = row(1, file.offsets[2], 0), o3 = row(1, file.offsets[3], 0);
    // Index [0 3 10 2]: objects 0, 1, 2, 10 and 11 from consecutive rows.
    {
        // The third row of the second pair is missing its count: 99 stands alone at the end of
        // /Index and must be ignored. The pairs before it ask for 3+2 = 5 rows, as many as the
        // data holds.
        PdfDocument doc;
        ASSERT_TRUE(doc.OpenBytes(WithXrefStream(file, "/Size 12 /W [1 2 1] /Index [0 3 10 2 99]",
                                                 row(0, 0, 0) + o1 + o2 + o3 + row(2, 5, 7))));
        // Five rows leave four entries, because the free row of object 0 is not stored.
        EXPECT_EQ(doc.Xref().size(), 4u);
        EXPECT_EQ(doc.Xref().count(0), 0u);
        // The fourth row follows object 2's but belongs to object 10, the start of the second
        // subsection, so object 10 gets the offset of object 3.
        EXPECT_EQ(PdfDocumentInternals::Xref(doc)[10].offset, static_cast<std::int64_t>(file.offsets[3]));
        // For a type 2 row the middle field is the number of the containing object stream and the
        // last is the index within it, here 5 and 7.
        EXPECT_EQ(PdfDocumentInternals::Xref(doc)[11].kind, XrefKind::InObjectStream);
        EXPECT_EQ(PdfDocumentInternals::Xref(doc)[11].stream, 5);
        EXPECT_EQ(PdfDocumentInternals::Xref(doc)[11].index, 7);
    }
    // Rows of other types are skipped; generations land in b.
    {
        PdfDocument doc;
        ASSERT_TRUE(doc.OpenBytes(WithXrefStream(file, "/Size 5 /W [1 2 1]",
                                                 row(3, 0, 0) + o1 + o2 + row(1, file.offsets[3], 4) + row(7, 1, 1))));
        // Types 3 and 7 sit in the rows of objects 0 and 4. Skipping them must still use up their
        // rows, or objects 1 to 3 would shift.
        EXPECT_EQ(doc.Xref().size(), 3u);
        EXPECT_EQ(PdfDocumentInternals::Xref(doc)[3].generation, 4);
    }
    // W0 = 0: every row is in the file.
    {
        PdfDocument doc;
        std::string rows;
        // Without a type field a row is 2+1 = 3 bytes. /Index starts at 1 because a free row for
        // object 0 could not be expressed.
        for (int n = 1; n <= 3; ++n) rows += Field(file.offsets[n], 2) + Field(0, 1);
        ASSERT_TRUE(doc.OpenBytes(WithXrefStream(file, "/Size 4 /W [0 2 1] /Index [1 3]", rows)));
        ExpectThreeObjects(doc, file);
    }
    // A field wider than 8 bytes keeps its last 8 bytes.
    {
        PdfDocument doc;
        std::string rows;
        // The two 0xFF bytes lead a 10-byte field. Were they to take part in the value, the
        // offsets would no longer match.
        for (int n = 1; n <= 3; ++n) rows += Field(1, 1) + "\xFF\xFF" + Field(file.offsets[n], 8) + Field(0, 1);
        ASSERT_TRUE(doc.OpenBytes(WithXrefStream(file, "/Size 4 /W [1 10 1] /Index [1 3]", rows)));
        ExpectThreeObjects(doc, file);
    }
}

TEST(XrefStreamTest, BrokenStreamsFailTheSection) {
    PdfFile file = ThreeObjects();
    const std::string rows = file.XrefRows(2);
    struct Case {
        std::string name;
        std::string dict;
        std::string data;
    };
    // Several cases aim at arithmetic. [1 -1 4] still adds up to a row width of 4, so a check of
    // the sum alone would accept it. 1+2147483647+1 overflows a signed 32-bit int, as do the
    // summed widths and counts. /Size 5 needs 20 bytes where the rows have 16. /Size 0 asks for no
    // rows at all and must fail too.
    const Case cases[] = {
        {"other filter before Flate", "/Size 4 /W [1 2 1] /Filter [/ASCIIHexDecode /FlateDecode]", "78DA"},
        {"corrupt Flate data", "/Size 4 /W [1 2 1] /Filter /FlateDecode", rows},
        {"no W", "/Size 4", rows},
        {"W too short", "/Size 4 /W [1 2]", rows},
        {"W not an array", "/Size 4 /W 4", rows},
        {"no Size", "/W [1 2 1]", rows},
        {"zero row width", "/Size 4 /W [0 0 0]", rows},
        {"W of names", "/Size 4 /W [/a /b /c]", rows},
        {"negative width", "/Size 4 /W [1 -1 4]", rows},
        {"too few rows", "/Size 5 /W [1 2 1]", rows},
        {"huge width", "/Size 4 /W [1 2147483647 1]", rows},
        {"huge widths sum", "/Size 4 /W [2147483647 2147483647 2147483647]", rows},
        {"huge count", "/Size 4 /W [1 2 1] /Index [0 2147483647]", rows},
        {"huge counts summed", "/Size 4 /W [1 2 1] /Index [0 2147483647 5 2147483647 9 2147483647]", rows},
        {"empty data", "/Size 0 /W [1 2 1]", ""},
    };
    // The section fails, and the document is rebuilt from its objects.
    for (const Case& c : cases) {
        PdfDocument doc;
        EXPECT_EQ(test::OpenOutcome(doc, WithXrefStream(file, c.dict, c.data)), "重建: xref 解析失败") << c.name;
    }
    // Not a stream at all.
    PdfFile plain = ThreeObjects();
    plain.StartXref(plain.offsets[2]);
    PdfDocument doc;
    EXPECT_EQ(test::OpenOutcome(doc, plain.bytes), "重建: xref 解析失败");
}

TEST(XrefStreamTest, EarlierCandidatesWinTies) {
    // Offsets that hit no object header: every candidate scores 0, so the
    // declared predictor's decoding is used as it is.
    PdfFile file = ThreeObjects();
    std::string rows;
    for (int n = 1; n <= 3; ++n) rows += Field(1, 1) + Field(5000 + n, 2) + Field(0, 1);
    DebugLog log;
    PdfDocument doc(log.log);
    // A score of 0 does not fail the section: the document opens with offsets that lead nowhere.
    // The data has no /Filter either, and the predictor search runs all the same.
    ASSERT_TRUE(doc.OpenBytes(WithXrefStream(file, "/Size 4 /W [1 2 1] /Index [1 3]", rows)));
    EXPECT_EQ(PdfDocumentInternals::Xref(doc)[2].offset, 5002);
    EXPECT_EQ(log.Lines("[dbg] xref候选: ").size(), 7u);
    EXPECT_EQ(log.Lines("[dbg] xref选用 ")[0], "[dbg] xref选用 Predictor=1（声明=1, 声明Columns=4, 行宽=4）得分=0\n");
}

TEST(XrefStreamTest, PrevLeadsFromAStreamToAClassicSection) {
    PdfFile file = ThreeObjects();
    // Taken before the table is written, this is the offset of its "xref" keyword, which /Prev
    // must name.
    const std::uint64_t table = file.bytes.size();
    file.bytes += "xref\n0 4\n0000000000 65535 f \n";
    // The offsets are not padded to ten digits, so these rows are shorter than the standard 20
    // bytes and the reader has to accept them.
    for (int n = 1; n <= 3; ++n) file.bytes += std::to_string(file.offsets[n]) + " 00000 n \n";
    file.bytes += "trailer << /Size 4 /Root 1 0 R >>\n";
    // Object 4 is added after the table, so just the newer stream lists it.
    const std::uint64_t page = file.Object(4, "<< /Type /Page /Parent 2 0 R /Rotate 90 >>");
    std::string rows = Field(1, 1) + Field(page, 2) + Field(0, 1);
    PdfDocument doc;
    ASSERT_TRUE(doc.OpenBytes(
        WithXrefStream(file, "/Size 5 /W [1 2 1] /Index [4 1] /Prev " + std::to_string(table), rows)));
    // Three entries come from the classic table and one from the stream, so both sections were
    // merged.
    EXPECT_EQ(doc.Xref().size(), 4u);
    EXPECT_EQ(FindEntry(doc.Trailer(), "Root"), nullptr);  // the newest trailer only
    EXPECT_EQ(doc.CollectPageObjects(), (std::vector<std::int32_t>{3, 4}));
}

TEST(XrefStreamTest, ManyProbesIntoLongRunsStayCheap) {
    // 64 000 rows pointing into one long run of NUL bytes (white space) must
    // not walk the run once per row.
    PdfFile file = ThreeObjects();
    const std::uint64_t runStart = file.bytes.size();
    file.bytes.append(1 << 20, '\0');
    file.bytes += "\n7 0 obj 1 endobj\n";
    std::string rows;
    // The last probe is at 63999 x 16 = 1023984, still inside the run of 1048576 bytes. Walking
    // from each probe to the end would read about 34 billion bytes for one candidate. The offsets
    // need the 3-byte field, since two bytes end at 65535.
    for (std::uint64_t i = 0; i < 64000; ++i) rows += Field(1, 1) + Field(runStart + i * 16, 3) + Field(0, 1);
    PdfDocument doc;
    ASSERT_TRUE(doc.OpenBytes(WithXrefStream(file, "/Size 64000 /W [1 3 1] /Filter /FlateDecode", Compress(rows))));
    // Row 100 points 1600 bytes into the run. The object header reached from there carries number
    // 7, not 100, and its value is still returned.
    EXPECT_EQ(doc.ResolveObject(100).kind, PdfObjectKind::Number);  // through the run to "7 0 obj"
}

}  // namespace
}  // namespace quillet
