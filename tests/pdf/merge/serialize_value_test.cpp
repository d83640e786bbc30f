#include "pdf/merge/serialize_value.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace quillet {
namespace {

std::string Text(const PdfObject& value) {
    std::string out;
    SerializeValue(out, value);
    return out;
}

std::string NumberText(double value) { return Text(MakeNumber(value)); }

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
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.5f", value);
    std::string text = buffer;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

TEST(SerializeNumber, FormsOfIntegersAndReals) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.5, "0.5"},
        {1.0 / 3.0, "0.33333"},
        {2.125, "2.125"},
        {612, "612"},
        {-3, "-3"},
        {-0.0, "0"},
        {0.1 + 0.2, "0.3"},
        {100.0, "100"},
        {1e-6, "0"},
        {-1e-6, "-0"},
        {123.456789, "123.45679"},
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
    for (double value : {1e300, -1e300, std::numeric_limits<double>::max(), 1.5e200, 12345.678901e20}) {
        std::string text = NumberText(value);
        EXPECT_EQ(text, PrintfFixed(value));
        EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
    }
    EXPECT_EQ(NumberText(1e300).size(), 301u);
}

TEST(SerializeNumber, IgnoresTheProcessLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = previous ? previous : "C";
    const char* comma = nullptr;
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8", "de_DE"})
        if (std::setlocale(LC_NUMERIC, name)) {
            comma = name;
            break;
        }
    if (!comma) GTEST_SKIP() << "no locale with a decimal comma is installed";
    std::string half = NumberText(0.5), big = NumberText(1.25e20);
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(half, "0.5");
    EXPECT_EQ(big, "125000000000000000000");
}

TEST(SerializeValue, ScalarsStringsAndNames) {
    PdfObject withHash = MakeName("A#20B");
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
    data.streamData = std::string("a\0\r\n", 4);
    EXPECT_EQ(Text(data), "<</Length 4 >>\nstream\n" + std::string(data.streamData.View()) + "\nendstream");
}

TEST(SerializeValue, AppendsWithoutClearing) {
    std::string out = "x ";
    SerializeValue(out, MakeNumber(1));
    SerializeValue(out, MakeName("N"));
    EXPECT_EQ(out, "x 1/N");
}

}  // namespace
}  // namespace quillet
