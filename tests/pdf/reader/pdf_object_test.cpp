/*
 * Checks PDF objects as plain values: finding and setting dictionary entries, copying, moving,
 * building them by hand and converting their numbers to integers. Many inputs come from the lexer
 * through one helper, so these tests also rely on ReadObject. Particular care goes to operations
 * whose source lies inside their own target.
 */
#include "pdf/reader/pdf_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "pdf/reader/pdf_lexer.h"

namespace quillet {
namespace {

// The lexer only views `text`, which is often a temporary of the caller, so the returned object
// must own its strings. An ASSERT cannot be used here because it returns without a value.
PdfObject Parse(const std::string& text) {
    PdfLexer lexer(text.data(), text.size());
    PdfObject object;
    EXPECT_TRUE(lexer.ReadObject(object)) << text;
    return object;
}

TEST(PdfObjectTest, LookupsTakeTheFirstExactKey) {
    PdfObject dict = Parse("<< /A 1 /A 2 /Type /Page >>");
    ASSERT_EQ(dict.entries.size(), 3u);
    EXPECT_EQ(FindEntry(dict, "A")->number, 1.0);
    EXPECT_EQ(FindEntry(dict, "type"), nullptr);
    EXPECT_EQ(FindEntry(dict, "Typ"), nullptr);
    // An object without entries, such as a number, gives null like a missing key.
    EXPECT_EQ(FindEntry(MakeNumber(3), "A"), nullptr);

    SetEntry(dict, "A", MakeName("X"));
    EXPECT_EQ(dict.entries[0].value.text, "X");
    EXPECT_EQ(dict.entries[1].value.number, 2.0);  // the duplicate is untouched
    SetEntry(dict, "New", MakeNumber(7));
    EXPECT_EQ(dict.entries.back().key, "New");
    // A value taken from the dictionary itself survives being set back.
    SetEntry(dict, "New", dict.entries[2].value);
    EXPECT_EQ(FindEntry(dict, "New")->text, "Page");
}

TEST(PdfObjectTest, CopiesAreDeepAndMovesEmptyTheSource) {
    PdfObject stream;
    stream.kind = PdfObjectKind::Stream;
    stream.streamData = "data";
    SetEntry(stream, "Kids", Parse("[1 0 R (s)]"));
    PdfObject copy = stream;
    // Each change is made in the copy, once in the stream data and once in a nested item, so
    // storage shared at either level would alter the original.
    copy.streamData.Bytes()[0] = 'D';
    FindEntry(copy, "Kids")->items[1].text = "changed";
    EXPECT_EQ(stream.streamData, "data");
    EXPECT_EQ(FindEntry(stream, "Kids")->items[1].text, "s");

    const PdfObject& same = copy;
    copy = same;  // self-assignment changes nothing
    EXPECT_EQ(copy.streamData, "Data");

    PdfObject moved = std::move(stream);
    EXPECT_EQ(moved.streamData, "data");
    EXPECT_TRUE(stream.streamData.empty());
    EXPECT_TRUE(stream.entries.empty());
    EXPECT_EQ(stream.kind, PdfObjectKind::Stream);  // kind and scalars stay

    // Moving an element of an object into that object.
    PdfObject outer = Parse("[[1 2] 3]");
    // The source is part of the items being replaced. It has to be taken out before the old items
    // are destroyed, or the assignment would read freed memory.
    outer = std::move(outer.items[0]);
    ASSERT_EQ(outer.items.size(), 2u);
    EXPECT_EQ(outer.items[1].number, 2.0);
}

TEST(PdfObjectTest, FactoriesAndNames) {
    PdfObject ref = MakeReference(12);
    // Pins the numeric value of the enumerator, so inserting a kind ahead of Reference is noticed.
    EXPECT_EQ(static_cast<int>(ref.kind), 7);
    EXPECT_EQ(ref.refNum, 12);
    EXPECT_EQ(ref.refGen, 0);
    EXPECT_EQ(MakeNull().kind, PdfObjectKind::Null);
    EXPECT_EQ(MakeName("A#20B").text, "A#20B");
    EXPECT_EQ(Parse("/A#20B").text, "A#20B");
    EXPECT_EQ(MakeNumber(2.5).number, 2.5);
}

// Casting a double that does not fit the integer type is undefined in C++, so the limits must be
// tested before the cast. Fractions are cut toward zero, making -2.9 into -2, and NaN becomes 0.
TEST(PdfObjectTest, IntegerConversionsTruncateAndSaturate) {
    struct Case {
        double value;
        std::int32_t as32;
        std::int64_t as64;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // 3e9 separates the two widths: it exceeds 2147483647 and saturates in 32 bits, but fits in
    // 64.
    const Case cases[] = {
        {2.9, 2, 2},
        {-2.9, -2, -2},
        {3e9, 2147483647, 3000000000},
        {-3e9, -2147483647 - 1, -3000000000},
        {1e300, 2147483647, std::numeric_limits<std::int64_t>::max()},
        {-inf, -2147483647 - 1, std::numeric_limits<std::int64_t>::min()},
        {std::nan(""), 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToInt32(c.value), c.as32) << c.value;
        EXPECT_EQ(ToInt64(c.value), c.as64) << c.value;
    }
}

}  // namespace
}  // namespace quillet
