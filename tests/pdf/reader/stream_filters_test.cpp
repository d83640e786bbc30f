// Predictors and inflation, the building blocks of stream decoding.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "pdf/reader/inflate.h"
#include "pdf/reader/pdf_document.h"
#include "pdf/reader/predictor.h"
#include "pdf_fixture.h"

namespace quillet {
namespace {

// Building from numbers keeps zero bytes, at which a string literal would end, and allows values
// above 127.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// The order of the comparisons decides ties: a wins over b, and b over c. With a = 40, b = 10 and
// c = 20, p is 30 and the distances are 10, 20 and 10, so the result is a.
int PaethReference(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Filters one row the way a PNG encoder does (the inverse of unfiltering).
std::string FilterRow(const std::string& row, const std::string& prior, int type, std::size_t bpp) {
    std::string out(row.size(), '\0');
    for (std::size_t i = 0; i < row.size(); ++i) {
        int x = static_cast<unsigned char>(row[i]);
        // The first `bpp` bytes of a row have no left neighbour and use 0, for `c` as well as for
        // `a`.
        int a = i >= bpp ? static_cast<unsigned char>(row[i - bpp]) : 0;
        int b = static_cast<unsigned char>(prior[i]);
        int c = i >= bpp ? static_cast<unsigned char>(prior[i - bpp]) : 0;
        // The average needs the full sum: 200 and 100 give 150, while a sum kept in eight bits
        // would wrap to 44 and give 22.
        int predicted = type == 1 ? a : type == 2 ? b : type == 3 ? (a + b) / 2 : type == 4 ? PaethReference(a, b, c) : 0;
        // Differences wrap modulo 256, so 5 minus a prediction of 10 is stored as 251.
        out[i] = static_cast<char>((x - predicted) & 0xFF);
    }
    return out;
}

TEST(StreamFiltersTest, PngFiltersRoundTrip) {
    std::string image;
    // The steps of 73 wrap around 256, starting 41, 114, 187, 4, so the rows differ and also hold
    // bytes above 127.
    for (int i = 0; i < 4 * 12; ++i) image.push_back(static_cast<char>((i * 73 + 41) % 256));
    for (std::size_t bpp : {1u, 3u}) {
        const std::size_t rowBytes = 12;
        const std::int64_t colors = static_cast<std::int64_t>(bpp);
        // Keeps the row at 12 bytes for both pixel sizes: 12 columns of one colour or 4 columns of
        // three.
        const std::int64_t columns = static_cast<std::int64_t>(rowBytes / bpp);
        for (int type = 0; type <= 4; ++type) {
            // Rows with one fixed filter (predictors 10 to 14) and with tag bytes (15).
            std::string fixed, tagged, prior(rowBytes, '\0');
            for (std::size_t at = 0; at < image.size(); at += rowBytes) {
                std::string row = image.substr(at, rowBytes);
                std::string filtered = FilterRow(row, prior, type, bpp);
                fixed += filtered;
                tagged += static_cast<char>(type) + filtered;
                // Prediction refers to the unfiltered row above, so the original row is kept here,
                // not the filtered one.
                prior = row;
            }
            EXPECT_EQ(ApplyPredictor(fixed, 10 + type, colors, 8, columns), image) << type << " bpp " << bpp;
            EXPECT_EQ(ApplyPredictor(tagged, 15, colors, 8, columns), image) << type << " bpp " << bpp;
        }
    }
}

// The tag byte changes how the same 13 bytes divide: predictor 15 sees two rows of 6 and drops 1
// byte, while predictor 12 sees two rows of 5 and passes 3 bytes through.
TEST(StreamFiltersTest, ApplyPredictorRowHandling) {
    // Row bytes 5 on 13 bytes.
    const std::string data = Bytes({0, 1, 2, 3, 4, 5, 2, 1, 1, 1, 1, 1, 9});
    // 15: rows of 6 (tag + 5), the last byte dropped; the second row is Up-filtered.
    EXPECT_EQ(ApplyPredictor(data, 15, 1, 8, 5), Bytes({1, 2, 3, 4, 5, 2, 3, 4, 5, 6}));
    // 12: two Up rows without tag bytes, the last 3 bytes unchanged.
    EXPECT_EQ(ApplyPredictor(data, 12, 1, 8, 5), Bytes({0, 1, 2, 3, 4, 5, 3, 3, 4, 5, 1, 1, 9}));
    // 2 (TIFF), 3 colours: each byte adds the one 3 before it, within complete rows of 6.
    EXPECT_EQ(ApplyPredictor(Bytes({1, 2, 3, 1, 1, 1, 5, 5}), 2, 3, 8, 2), Bytes({1, 2, 3, 2, 3, 4, 5, 5}));
    // Colours, bits and columns below 1 count as 1, 8 and 1.
    EXPECT_EQ(ApplyPredictor(Bytes({1, 1, 1}), 11, 0, 0, 0), Bytes({1, 1, 1}));
    // With one byte per row, Up adds each result to the next byte, so three ones become 1, 2, 3.
    // Sub, in the check before, finds no left neighbour in such a row and changes nothing.
    EXPECT_EQ(ApplyPredictor(Bytes({1, 1, 1}), 12, -4, -1, -9), Bytes({1, 2, 3}));
    // Values outside 2 and 10 to 15 mean no prediction, and the data comes back as it is.
    for (std::int64_t other : {1, 0, -1, 3, 9, 16, 1000})
        EXPECT_EQ(ApplyPredictor(data, other, 1, 8, 5), data) << other;
    EXPECT_EQ(ApplyPredictor("", 15, 1, 8, 5), "");
}

// The product of three such sizes is near 2 to the power 93 and overflows 64 bits, so the row
// length cannot simply be multiplied out. No complete row fits into the 64 bytes. The fixed
// predictors then leave the data unchanged, while 15 drops incomplete rows and returns nothing.
TEST(StreamFiltersTest, ApplyPredictorWithAbsurdSizes) {
    const std::string data(64, '\1');
    const std::int64_t big = 2147483647;
    for (std::int64_t predictor : {2, 10, 12, 14})
        EXPECT_EQ(ApplyPredictor(data, predictor, big, big, big), data) << predictor;
    EXPECT_EQ(ApplyPredictor(data, 15, big, 8, big), "");
    EXPECT_EQ(ApplyPredictor(data, 15, 1, 8, 1ll << 40), "");
}

TEST(StreamFiltersTest, DecodeParmsAreReadOnlyFromADirectDictionary) {
    struct Case {
        std::string entry;
        DecodeParms expected;
    };
    // The expected values stand in the order predictor, colours, bits, columns, with 1, 1, 8, 0 as
    // defaults. A string is not taken as a number, and 4.9 columns are cut to 4. In the last row
    // /DecodeParms is present, though null, and this alone keeps /DP from being used.
    const Case cases[] = {
        {"", {1, 1, 8, 0}},
        {"/DecodeParms << /Predictor 12 /Columns 5 /Colors 2 /BitsPerComponent 4 >>", {12, 2, 4, 5}},
        {"/DP << /Predictor 15 >>", {15, 1, 8, 0}},
        {"/DecodeParms << /Predictor (12) /Columns 4.9 >>", {1, 1, 8, 4}},
        {"/DecodeParms [<< /Predictor 12 >>]", {1, 1, 8, 0}},
        {"/DecodeParms 7 0 R", {1, 1, 8, 0}},
        {"/DecodeParms null /DP << /Predictor 12 >>", {1, 1, 8, 0}},
    };
    for (const Case& c : cases) {
        PdfDocument doc;
        // One bare object is enough, since ReadObjectAt goes by offset and needs no
        // cross-reference table.
        PdfDocumentInternals::SetBytes(doc, "1 0 obj << " + c.entry + " >> endobj");
        PdfObject dict;
        ASSERT_TRUE(doc.ReadObjectAt(0, dict));
        DecodeParms parms = ReadDecodeParms(dict);
        EXPECT_EQ(parms.predictor, c.expected.predictor) << c.entry;
        EXPECT_EQ(parms.colors, c.expected.colors) << c.entry;
        EXPECT_EQ(parms.bitsPerComponent, c.expected.bitsPerComponent) << c.entry;
        EXPECT_EQ(parms.columns, c.expected.columns) << c.entry;
    }
}

// Stores `data` without compressing it, so that the tests can also supply truncated or invalid
// streams.
PdfObject FlateStream(const std::string& data) {
    PdfObject stream;
    stream.kind = PdfObjectKind::Stream;
    SetEntry(stream, "Filter", MakeName("FlateDecode"));
    stream.streamData = data;
    return stream;
}

TEST(StreamFiltersTest, InflateDataSucceedsOnlyOnCompleteStreamsWithinItsRoom) {
    const std::string text = "some text to compress, some text to compress";
    const std::string packed = test::Compress(text);
    struct Case {
        std::string name;
        std::string data;
        std::string expected;
    };
    // Cutting 3 bytes leaves the compressed data whole but breaks the 4-byte checksum that ends a
    // zlib stream. Even then the result is empty, not the text decoded so far. Bytes after a
    // complete stream do no harm.
    const Case cases[] = {
        {"complete", packed, text},
        {"trailing bytes after the stream", packed + "garbage", text},
        {"truncated", packed.substr(0, packed.size() - 3), ""},
        {"raw deflate without header", packed.substr(2), ""},
        {"not compressed", text, ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        PdfDocument doc;
        EXPECT_EQ(doc.InflateData(FlateStream(c.data)), c.expected) << c.name;
    }

    // The output may be at most 128 times (4 x input + 1024) bytes.
    for (std::size_t size : {std::size_t{100000}, std::size_t{1} << 22}) {
        const std::string zeros(size, '\0');
        const std::string small = test::Compress(zeros);
        // For 100 packed bytes the limit would be 128 * (400 + 1024) = 182272. It is computed from
        // the actual packed size, so the branch below does not depend on how well the compressor
        // does.
        const std::size_t limit = 128 * (4 * small.size() + 1024);
        PdfDocument doc;
        std::string out = doc.InflateData(FlateStream(small));
        if (size <= limit) {
            EXPECT_EQ(out, zeros);
        } else {
            EXPECT_EQ(out, "") << size << " > " << limit;
        }
    }
}

TEST(StreamFiltersTest, InflationStopsAtTheDocumentBudget) {
    const std::string data(4000, 'x');
    const PdfObject stream = FlateStream(test::Compress(data));
    PdfDocument doc;
    // Presets the running total so that exactly 4000 bytes remain, without having to inflate the
    // whole budget first.
    PdfDocumentInternals::DecodedBytes(doc) = kDecodeBudgetBytes - data.size();
    EXPECT_EQ(doc.InflateData(stream), data);  // exactly what is left
    EXPECT_EQ(doc.DecodedBytes(), kDecodeBudgetBytes);
    EXPECT_EQ(doc.InflateData(stream), "");
    // Now 3999 bytes remain, one too few. The stream is refused as a whole and not cut to fit.
    PdfDocumentInternals::DecodedBytes(doc) = kDecodeBudgetBytes - data.size() + 1;
    EXPECT_EQ(doc.InflateData(stream), "");
    // The two refused attempts are counted as well as the successful one.
    EXPECT_EQ(doc.InflationCount(), 3u);
}

TEST(StreamFiltersTest, FlateFilterDetection) {
    struct Case {
        std::string filter;
        bool flate;
    };
    // The filter may be a single name or stand anywhere in an array. The short form /Fl does not
    // count, nor does a string with the right text.
    const Case cases[] = {
        {"/FlateDecode", true},
        {"[/ASCIIHexDecode /FlateDecode]", true},
        {"[]", false},
        {"/Fl", false},
        {"(FlateDecode)", false},
        {"", false},
    };
    for (const Case& c : cases) {
        PdfDocument doc;
        // An empty filter leaves out the key too, because "/Filter" alone would test a key without
        // a value instead of a missing entry.
        PdfDocumentInternals::SetBytes(doc, "1 0 obj << " + (c.filter.empty() ? std::string() : "/Filter " + c.filter) + " >> endobj");
        PdfObject dict;
        ASSERT_TRUE(doc.ReadObjectAt(0, dict));
        EXPECT_EQ(HasFlateFilter(dict), c.flate) << c.filter;
    }
}

}  // namespace
}  // namespace quillet
