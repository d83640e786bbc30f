/*
 * Pins the exact text that SerializeValue appends for PDF values. Small builders assemble a
 * PdfObject, Text serializes it into an empty string, and the tests compare the result with what
 * they expect. Numbers get the most cases: a table of edge values, printf as a second opinion for
 * huge ones, and random bit patterns that must read back unchanged. The locale test alters state
 * of the whole process, so it restores the old setting before its first expectation.
 */
#include "pdf/merge/serialize_value.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace quillet {
namespace {

std::string Text(const PdfObject& value) {
    std::string out;
    SerializeValue(out, value);
    return out;
}

std::string NumberText(double value) { return Text(MakeNumber(value)); }

// A std::string can carry NUL bytes, but the caller must then pass the length, because a bare
// literal ends at its first NUL.
PdfObject String(std::string bytes) {
    PdfObject s;
    s.kind = PdfObjectKind::String;
    s.text = std::move(bytes);
    return s;
}

PdfObject Array(std::vector<PdfObject> items) {
    PdfObject a;
    a.kind = PdfObjectKind::Array;
    a.items = std::move(items);
    return a;
}

// Entries are a vector, so order and repeated keys survive. With kind Stream the caller sets
// streamData afterwards.
PdfObject Dict(std::vector<DictEntry> entries, PdfObjectKind kind = PdfObjectKind::Dictionary) {
    PdfObject d;
    d.kind = kind;
    d.entries = std::move(entries);
    return d;
}

PdfObject Boolean(bool value) {
    PdfObject b;
    b.kind = PdfObjectKind::Boolean;
    b.boolValue = value;
    return b;
}

// "%.5f" in the C locale, trimmed: the independent oracle for large values.
std::string PrintfFixed(double value) {
    // The longest finite double needs 316 characters: a sign, 309 digits, the point and five
    // decimals.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.5f", value);
    std::string text = buffer;
    while (text.back() == '0') text.pop_back();
    // The point stops the trimming of zeros, so 100.00000 becomes 100. and then 100, not 1.
    if (text.back() == '.') text.pop_back();
    return text;
}

TEST(SerializeNumber, FormsOfIntegersAndReals) {
    // Negative zero, NaN and the infinities must all come out as 0. Near 1e15 doubles lie 0.125
    // apart, so the added 0.5 is held exactly; 9223372036854775808 is one more than a signed
    // 64-bit integer can hold.
    const struct {
        double value;
        std::string text;
    } cases[] = {
        {0.5, "0.5"},
        {1.0 / 3.0, "0.3333333333333333"},
        {2.125, "2.125"},
        {612, "612"},
        {-3, "-3"},
        {-0.0, "0"},
        {0.1 + 0.2, "0.30000000000000004"},
        {0.3, "0.3"},
        {100.0, "100"},
        {1e-6, "0.000001"},
        {-1e-6, "-0.000001"},
        {0.001845, "0.001845"},  // a form's /Matrix that five decimals turned into 0.00185
        {123.456789, "123.456789"},
        {5e-324, "0." + std::string(323, '0') + "5"},
        {999999999999999.0, "999999999999999"},
        {-999999999999999.0, "-999999999999999"},
        {1e15, "1000000000000000"},
        {-1e15, "-1000000000000000"},
        {1e15 + 0.5, "1000000000000000.5"},
        {9223372036854775808.0, "9223372036854775808"},
        {std::numeric_limits<double>::quiet_NaN(), "0"},
        {std::numeric_limits<double>::infinity(), "0"},
        {-std::numeric_limits<double>::infinity(), "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << "value " << c.value;
}

TEST(SerializeNumber, HugeValuesKeepEveryDigitWithoutExponent) {
    // All of these lie far above 2^53, where a double has no fraction, so the oracle's five
    // decimals lose nothing.
    for (double value : {1e300, -1e300, std::numeric_limits<double>::max(), 1.5e200, 12345.678901e20}) {
        std::string text = NumberText(value);
        EXPECT_EQ(text, PrintfFixed(value));
        EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
    }
    EXPECT_EQ(NumberText(1e300).size(), 301u);
}

// Whatever the double, the text has no exponent and reads back as that very
// double, and no shorter fixed text would.
TEST(SerializeNumber, RealsReadBackExactly) {
    // The fixed seed gives the same sequence in every run, so a failure can be repeated.
    std::mt19937_64 random(6171);
    for (int i = 0; i < 20000; ++i) {
        double value;
        const std::uint64_t bits = random();
        // Copying raw bits spreads the values over all exponents, tiny and huge alike. NaN and
        // infinity also turn up and are skipped, since they are written as 0 and cannot read back.
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) continue;
        const std::string text = NumberText(value);
        ASSERT_EQ(text.find_first_of("eE"), std::string::npos) << text;
        double back = 0;
        auto result = std::from_chars(text.data(), text.data() + text.size(), back);
        // Parsing must consume the whole text; a stop halfway would otherwise pass as a valid
        // number.
        ASSERT_TRUE(result.ec == std::errc() && result.ptr == text.data() + text.size()) << text;
        ASSERT_EQ(back, value == 0 ? 0.0 : value) << text;
        const std::size_t dot = text.find('.');
        // Integers and single decimals are skipped: 0.5 has size 3 and its point at 1, and cutting
        // the 5 would leave a bare point.
        if (dot == std::string::npos || text.size() - dot <= 2) continue;
        // One digit fewer no longer reads back.
        const std::string shorter = text.substr(0, text.size() - 1);
        std::from_chars(shorter.data(), shorter.data() + shorter.size(), back);
        ASSERT_NE(back, value) << text;
    }
}

TEST(SerializeNumber, IgnoresTheProcessLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because later setlocale calls may overwrite the string that the pointer refers to.
    std::string saved = previous ? previous : "C";
    const char* comma = nullptr;
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8", "de_DE"})
        if (std::setlocale(LC_NUMERIC, name)) {
            comma = name;
            break;
        }
    // Failed setlocale calls change nothing, so there is nothing to restore here.
    if (!comma) GTEST_SKIP() << "no locale with a decimal comma is installed";
    std::string half = NumberText(0.5), big = NumberText(1.25e20);
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(half, "0.5");
    EXPECT_EQ(big, "125000000000000000000");
}

TEST(SerializeValue, ScalarsStringsAndNames) {
    PdfObject withHash = MakeName("A#20B");
    // Strings are expected as uppercase hex, so parentheses need no escape: A(b) gives 41 28 62
    // 29. Names go out as stored, and the # in A#20B is not escaped again.
    const struct {
        PdfObject value;
        const char* text;
    } cases[] = {
        {MakeNull(), "null"},
        {Boolean(true), "true"},
        {Boolean(false), "false"},
        {MakeReference(12), "12 0 R"},
        {String("A(b)"), "<41286229>"},
        {String(std::string("\x00\xFF\x0a", 3)), "<00FF0A>"},
        {String(""), "<>"},
        {withHash, "/A#20B"},
        {MakeName(""), "/"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(c.value), c.text);
    PdfObject unknown;
    unknown.kind = static_cast<PdfObjectKind>(42);
    EXPECT_EQ(Text(unknown), "");
}

TEST(SerializeValue, ContainersAndStreams) {
    PdfObject page = Dict({{"Type", MakeName("Page")},
                           {"MediaBox", Array({MakeNumber(0), MakeNumber(0), MakeNumber(612), MakeNumber(792)})},
                           {"Parent", MakeReference(2)}});
    // Each dictionary value is followed by a space, even the last, whereas array items have spaces
    // only between them.
    EXPECT_EQ(Text(page), "<</Type /Page /MediaBox [0 0 612 792] /Parent 2 0 R >>");
    EXPECT_EQ(Text(Dict({})), "<<>>");
    EXPECT_EQ(Text(Array({})), "[]");
    EXPECT_EQ(Text(Dict({{"A", Dict({{"B", MakeNumber(1)}})}})), "<</A <</B 1 >> >>");
    EXPECT_EQ(Text(Array({Array({}), String("a"), MakeNull()})), "[[] <61> null]");
    // Duplicate keys are kept in order.
    EXPECT_EQ(Text(Dict({{"A", MakeNumber(1)}, {"A", MakeNumber(2)}})), "<</A 1 /A 2 >>");

    PdfObject empty = Dict({{"Length", MakeNumber(0)}}, PdfObjectKind::Stream);
    EXPECT_EQ(Text(empty), "<</Length 0 >>\nstream\n\nendstream");
    PdfObject data = Dict({{"Length", MakeNumber(4)}}, PdfObjectKind::Stream);
    // The explicit length keeps the NUL, and the CR LF checks that line ends inside the data pass
    // through unchanged.
    data.streamData = std::string("a\0\r\n", 4);
    EXPECT_EQ(Text(data), "<</Length 4 >>\nstream\n" + std::string(data.streamData.View()) + "\nendstream");
}

TEST(SerializeValue, AppendsWithoutClearing) {
    std::string out = "x ";
    SerializeValue(out, MakeNumber(1));
    SerializeValue(out, MakeName("N"));
    // No separator is added between two calls; the slash itself ends the number.
    EXPECT_EQ(out, "x 1/N");
}

}  // namespace
}  // namespace quillet
