// Objects inside object streams: the header walk, caching and the recovery
// of wrongly declared predictors.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pdf/reader/object_stream.h"
#include "pdf/reader/pdf_document.h"
#include "pdf_fixture.h"

namespace quillet {
namespace {

using test::Compress;
using test::DebugLog;
using test::Field;
using test::PdfFile;

// `first` is where the objects begin in `data`; header offsets count from there, so an offset of
// 32 means byte `first` + 32.
struct ObjStm {
    std::string data;
    std::size_t first = 0;
};

// Header pairs (number, offset) followed by the objects.
ObjStm MakeObjStm(const std::vector<std::pair<int, std::string>>& objects) {
    std::string header, body;
    for (const auto& [number, text] : objects) {
        // The body length before the text is added becomes the object's offset. For kThree the
        // header is "10 0 11 32 12 40 ", 17 bytes, followed by 49 bytes of objects, 66 in all.
        header += std::to_string(number) + " " + std::to_string(body.size()) + " ";
        body += text + "\n";
    }
    return {header + body, header.size()};
}

// Three different kinds, so reading from a wrong index or offset shows in the kind of the result.
// Object 10 is the page that the fixture's page tree names in /Kids.
const std::vector<std::pair<int, std::string>> kThree = {
    {10, "<< /Type /Page /Parent 2 0 R >>"}, {11, "[1 2 3]"}, {12, "(twelve)"}};

// Catalog, pages, and object 5 (an object stream with `entries` and `data`),
// opened through a classic table; the objects inside get type-2 entries.
struct Fixture {
    PdfFile file;
    DebugLog log;
    // Members are built in declaration order, so `log` has to stand before `doc`, which takes it
    // in its constructor.
    PdfDocument doc{log.log};

    Fixture(const std::string& entries, const std::string& data, int count = 3) {
        file.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        file.Object(2, "<< /Type /Pages /Kids [10 0 R] /Count 1 >>");
        file.Stream(5, entries, data);
        file.Object(6, "<< /Predictor 15 /Columns 4 >>");
        file.ClassicXref("/Root 1 0 R");
        // EXPECT and not ASSERT: a failing ASSERT returns from its function, which does not
        // compile in a constructor.
        EXPECT_TRUE(doc.OpenBytes(file.bytes));
        // A classic table cannot express type-2 entries, so they are set once the file is open.
        // Object 10 + i gets index i of stream 5; a `count` of 4 adds object 13 at index 3.
        for (int i = 0; i < count; ++i) PdfDocumentInternals::Xref(doc)[10 + i] = XrefEntry::InObjectStream(5, i);
    }
};

// `more` replaces the default filter, so a caller passing /DecodeParms has to repeat /Filter if
// the data is compressed.
std::string Entries(const ObjStm& stm, const std::string& more = "/Filter /FlateDecode") {
    return "/Type /ObjStm /N 3 /First " + std::to_string(stm.first) + " " + more;
}

TEST(ObjectStreamTest, ThreeObjectsOneInflation) {
    const ObjStm stm = MakeObjStm(kThree);
    Fixture f(Entries(stm), Compress(stm.data));
    const DebugLog& log = f.log;
    EXPECT_EQ(FindEntry(f.doc.ResolveObject(10), "Type")->text, "Page");
    EXPECT_EQ(f.doc.ResolveObject(11).items.size(), 3u);
    EXPECT_EQ(f.doc.ResolveObject(12).text, "twelve");
    EXPECT_EQ(f.doc.ResolveObject(12).text, "twelve");  // cached: no fourth line
    EXPECT_EQ(f.doc.InflationCount(), 1u);
    // With kThree this is " raw=66 N=3 First=17": the size after inflation and the two header
    // values, the same for all three objects.
    const std::string tail = " raw=" + std::to_string(stm.data.size()) + " N=3 First=" + std::to_string(stm.first) + "\n";
    EXPECT_EQ(log.Lines("[dbg] obj"),
              (std::vector<std::string>{"[dbg] obj10 -> ObjStm5 idx0: stmType=8" + tail,
                                        "[dbg] obj11 -> ObjStm5 idx1: stmType=8" + tail,
                                        "[dbg] obj12 -> ObjStm5 idx2: stmType=8" + tail}));
    EXPECT_EQ(f.doc.HasDecodedObjectStream(5), 1u);
}

TEST(ObjectStreamTest, ObjectsOutsideTheHeaderOrDataAreNull) {
    // Pair 1 points past the end of the data; pair 2 is fine.
    const ObjStm good = MakeObjStm(kThree);
    // "(twelve)" and its newline are the last 9 of the 49 body bytes, so object 12 gets offset 40.
    // Offset 999 spoils object 11 alone; the pairs around it stay usable.
    std::string header = "10 0 11 999 12 " + std::to_string(good.data.size() - good.first - 9) + " ";
    std::string body = good.data.substr(good.first);
    std::string data = header + body;
    struct Case {
        std::string name;
        std::string entries;
        std::vector<PdfObjectKind> kinds;  // of 10, 11, 12 and 13 (index 3 = N)
    };
    const std::string first = std::to_string(header.size());
    // No entry has /Type /ObjStm, and objects are read all the same. An unusable /N or /First
    // makes every object Null, while a huge /N still lets the three existing pairs be used; index
    // 3 has no pair and stays Null.
    const Case cases[] = {
        {"offset past the data", "/N 4 /First " + first,
         {PdfObjectKind::Dictionary, PdfObjectKind::Null, PdfObjectKind::String, PdfObjectKind::Null}},
        {"index equal to N", "/N 3 /First " + first,
         {PdfObjectKind::Dictionary, PdfObjectKind::Null, PdfObjectKind::String, PdfObjectKind::Null}},
        {"First past the data", "/N 3 /First 100000",
         {PdfObjectKind::Null, PdfObjectKind::Null, PdfObjectKind::Null, PdfObjectKind::Null}},
        {"negative First", "/N 3 /First -1",
         {PdfObjectKind::Null, PdfObjectKind::Null, PdfObjectKind::Null, PdfObjectKind::Null}},
        {"no N", "/First " + first, {PdfObjectKind::Null, PdfObjectKind::Null, PdfObjectKind::Null, PdfObjectKind::Null}},
        {"N not a number", "/N (3) /First " + first,
         {PdfObjectKind::Null, PdfObjectKind::Null, PdfObjectKind::Null, PdfObjectKind::Null}},
        {"huge N", "/N 2147483647 /First " + first,
         {PdfObjectKind::Dictionary, PdfObjectKind::Null, PdfObjectKind::String, PdfObjectKind::Null}},
        {"huge First", "/N 3 /First 1e300", {PdfObjectKind::Null, PdfObjectKind::Null, PdfObjectKind::Null, PdfObjectKind::Null}},
    };
    for (const Case& c : cases) {
        Fixture f(c.entries, data, 4);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(f.doc.ResolveObject(10 + i).kind, c.kinds[i]) << c.name << " " << i;
    }
    // A pair that does not read ends the header: later indexes are Null.
    std::string cut = "10 0 11 x 12 5 ";
    Fixture f("/N 3 /First " + std::to_string(cut.size()), cut + body);
    EXPECT_EQ(f.doc.ResolveObject(10).kind, PdfObjectKind::Dictionary);
    EXPECT_EQ(f.doc.ResolveObject(12).kind, PdfObjectKind::Null);
    PdfDocumentInternals::Xref(f.doc)[20] = XrefEntry::InObjectStream(5, -1);
    EXPECT_EQ(f.doc.ResolveObject(20).kind, PdfObjectKind::Null);
}

TEST(ObjectStreamTest, HeaderNumbersAreNotComparedWithTheRequest) {
    // Object 11 has index 1 in its entry, so it gets the second pair, "(b)", although the header
    // calls that one 71. A lookup by number would find none of 10, 11 and 12.
    ObjStm stm = MakeObjStm({{70, "(a)"}, {71, "(b)"}, {72, "(c)"}});
    Fixture f(Entries(stm), Compress(stm.data));
    EXPECT_EQ(f.doc.ResolveObject(11).text, "b");
}

TEST(ObjectStreamTest, ContainersThatAreNotStreamsGiveNull) {
    const ObjStm stm = MakeObjStm(kThree);
    Fixture f(Entries(stm), Compress(stm.data));
    const DebugLog& log = f.log;
    PdfDocumentInternals::Xref(f.doc)[30] = XrefEntry::InObjectStream(1, 0);   // the catalog, a plain dictionary
    PdfDocumentInternals::Xref(f.doc)[31] = XrefEntry::InObjectStream(77, 0);  // no such object
    PdfDocumentInternals::Xref(f.doc)[32] = XrefEntry::InObjectStream(32, 0);  // itself
    PdfDocumentInternals::Xref(f.doc)[33] = XrefEntry::InObjectStream(34, 0);  // two containing each other
    PdfDocumentInternals::Xref(f.doc)[34] = XrefEntry::InObjectStream(33, 0);
    // Objects 32 to 34 form cycles of one and of two containers; resolving them has to end in Null
    // and not recurse without end.
    for (int n = 30; n <= 34; ++n) EXPECT_EQ(f.doc.ResolveObject(n).kind, PdfObjectKind::Null) << n;
    EXPECT_TRUE(log.Lines("[dbg] obj").empty());
}

TEST(ObjectStreamTest, DecodeParmsAsAnArrayHoldingAReference) {
    ObjStm stm = MakeObjStm(kThree);
    // PngUpRows drops an incomplete last row, so the data is padded first: 66 bytes get 2 spaces
    // and make 17 rows. The outer % 4 adds nothing when the size already fits.
    stm.data.append((4 - stm.data.size() % 4) % 4, ' ');  // whole rows of 4
    Fixture f(Entries(stm, "/Filter [/FlateDecode] /DecodeParms [6 0 R]"),
              Compress(test::PngUpRows(stm.data, 4)));
    EXPECT_EQ(f.doc.ResolveObject(12).text, "twelve");
    EXPECT_EQ(PdfDocumentInternals::DecodedStream(f.doc, 5).data, stm.data);
    EXPECT_EQ(f.doc.InflationCount(), 1u);  // the declared predictor read the header in full
}

TEST(ObjectStreamTest, WronglyDeclaredPredictorIsRecoveredWhenColumnsAreKnown) {
    ObjStm stm = MakeObjStm(kThree);
    stm.data.append((4 - stm.data.size() % 4) % 4, ' ');
    const std::string tagged = test::PngUpRows(stm.data, 4);
    struct Case {
        std::string parms;
        bool recovered;
    };
    const Case cases[] = {
        {"/DecodeParms << /Predictor 12 /Columns 4 >>", true},
        {"/DP << /Predictor 12 /Columns 4 >>", true},
        {"/DecodeParms << /Predictor 12 >>", false},  // without columns only candidate 1 is tried
    };
    // The rows are built as in the test above, where /Predictor 15 took one inflation. Declared as
    // 12 they take two, whether or not the recovery then succeeds.
    for (const Case& c : cases) {
        Fixture f(Entries(stm, "/Filter /FlateDecode " + c.parms), Compress(tagged));
        EXPECT_EQ(f.doc.ResolveObject(12).kind, c.recovered ? PdfObjectKind::String : PdfObjectKind::Null) << c.parms;
        EXPECT_EQ(f.doc.ResolveObject(10).kind, c.recovered ? PdfObjectKind::Dictionary : PdfObjectKind::Null);
        EXPECT_EQ(f.doc.InflationCount(), 2u) << c.parms;  // the decoding, then the raw bytes once
    }
    // The recovery works on unfiltered data too.
    Fixture plain(Entries(stm, "/DecodeParms << /Predictor 12 /Columns 4 >>"), tagged);
    EXPECT_EQ(plain.doc.ResolveObject(11).items.size(), 3u);
    EXPECT_EQ(plain.doc.InflationCount(), 0u);
}

TEST(ObjectStreamTest, CountObjectStreamPairs) {
    struct Case {
        std::string data;
        std::int32_t n;
        std::int64_t first;
        std::int32_t count;
    };
    // "1 0 2 3 (a)(b)" has 14 bytes and its objects start at 8, so offsets 0 to 5 lie inside. The
    // count is limited both by `n` and by the pairs present: 1 for an `n` of 1, 2 for an `n` of 5.
    const Case cases[] = {
        {"1 0 2 3 (a)(b)", 2, 8, 2},
        {"1 0 2 3 (a)(b)", 5, 8, 2},
        {"1 0 2 3 (a)(b)", 1, 8, 1},
        {"1 0 2 6 (a)(b)", 2, 8, 1},   // 8 + 6 is the data length
        {"1 0 2 -1 (a)(b)", 2, 9, 1},  // negative offset
        {"1 0 x 3 (a)(b)", 2, 8, 1},
        {"1 0 2 3 (a)(b)", 0, 8, 0},
        {"1 0 2 3 (a)(b)", 2, 0, 0},
        {"1 0 2 3 (a)(b)", 2, 15, 0},
        {"", 2, 8, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountObjectStreamPairs(c.data, c.n, c.first), c.count) << c.data << " n=" << c.n;
}

TEST(ObjectStreamTest, ThroughACrossReferenceStream) {
    const ObjStm stm = MakeObjStm(kThree);
    PdfFile file;
    file.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    file.Object(2, "<< /Type /Pages /Kids [10 0 R] /Count 1 >>");
    file.Stream(5, Entries(stm), Compress(stm.data));
    // Taken before object 9 is added, so the rows cover objects 0 to 5: the first range of /Index
    // [0 6 10 3].
    std::string rows = file.XrefRows(2);
    // In a type-2 row the middle field is the container's number and the last one the index in it:
    // object 11 gets the bytes 02 00 05 01, as /W [1 2 1] lays them out.
    for (int i = 0; i < 3; ++i) rows += Field(2, 1) + Field(5, 2) + Field(i, 1);
    file.StartXref(file.Stream(9, "/Type /XRef /Size 13 /W [1 2 1] /Index [0 6 10 3] /Root 1 0 R", rows));
    PdfDocument doc;
    ASSERT_TRUE(doc.OpenBytes(file.bytes)) << ToUtf8(doc.Error());
    EXPECT_EQ(PdfDocumentInternals::Xref(doc)[11].kind, XrefKind::InObjectStream);
    EXPECT_EQ(doc.CollectPageObjects(), std::vector<std::int32_t>{10});
}

}  // namespace
}  // namespace quillet
