/*
 * Checks the low-level writers of PDF syntax by comparing exact text: numbers, the cross-reference
 * table with its trailer, object framing, hex strings and references. The writers append to a
 * string the caller owns, so a document is built by calling them in file order.
 */
#include "pdf/syntax/pdf_syntax.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet {
namespace {

TEST(PdfSyntax, NumbersKeepOrDropTrailingZeros) {
    const struct {
        double value;
        int decimals;
        TrailingZeros zeros;
        const char* text;
    } cases[] = {
        {2.5, 4, TrailingZeros::Keep, "2.5000"},
        {2.5, 5, TrailingZeros::Drop, "2.5"},
        {1e15, 4, TrailingZeros::Keep, "1000000000000000.0000"},
        {1e15, 5, TrailingZeros::Drop, "1000000000000000"},
        {-0.0, 4, TrailingZeros::Keep, "0"},
        {1e-6, 4, TrailingZeros::Keep, "0.0000"},
    };
    // The leading "x" shows that the number is appended and earlier text kept. Zero itself, even
    // negative, is written as a bare "0", while 1e-6 merely rounds to zero and keeps its four
    // decimals.
    for (const auto& c : cases) {
        std::string out = "x";
        AppendNumber(out, c.value, c.decimals, c.zeros);
        EXPECT_EQ(out, std::string("x") + c.text) << c.value;
    }
}

TEST(PdfSyntax, XrefRowsAreTwentyBytesAndLongOffsetsKeepTheirDigits) {
    // Three offsets give /Size 4, because the free entry of object 0 counts too. The last offset
    // has eleven digits, so its row grows to 21 bytes rather than losing a digit.
    const std::vector<std::int64_t> offsets = {15, 9999999999, 12345678901};
    std::string out;
    AppendXrefAndTrailer(out, offsets, 4242);
    EXPECT_EQ(out,
              "xref\n0 4\n"
              "0000000000 65535 f \n"
              "0000000015 00000 n \n"
              "9999999999 00000 n \n"
              "12345678901 00000 n \n"
              "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n4242\n%%EOF\n");
}

TEST(PdfSyntax, FurtherTrailerEntriesFollowTheRoot) {
    std::string out;
    AppendXrefAndTrailer(out, std::vector<std::int64_t>{15}, 40, "/Encrypt 9 0 R");
    EXPECT_NE(out.find("<< /Size 2 /Root 1 0 R /Encrypt 9 0 R >>\nstartxref\n40\n"), std::string::npos) << out;
}

TEST(PdfSyntax, ObjectFramingStringsAndReferences) {
    std::string out;
    AppendObjectHeader(out, 12);
    // The explicit length 5 keeps the NUL in the view. In hex form the parentheses need no
    // escaping.
    AppendHexString(out, std::string_view("A(b)\0", 5));
    out.push_back(' ');
    AppendReference(out, 7, 0);
    out.append(kObjectEnd);
    EXPECT_EQ(out, "12 0 obj\n<4128622900> 7 0 R\nendobj\n");
}

}  // namespace
}  // namespace quillet
