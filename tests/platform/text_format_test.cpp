/*
 * Compares FormatBounded's UTF-16 results with literal strings for conversions, zero padding,
 * 64-bit extremes, absent arguments and the cut at the limit.
 */
#include "platform/text_format.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(FormatBounded, ConversionsAndPadding) {
    struct Case {
        std::u16string expected;
        std::u16string actual;
    };
    const Case cases[] = {
        {u"正在转换 (1/3)：a.jpg", FormatBounded(1023, u"正在转换 (%d/%d)：%s", {1, 3, u"a.jpg"})},
        {u"0007.pdf", FormatBounded(1023, u"%04d.pdf", {7})},
        {u"12345.pdf", FormatBounded(1023, u"%04d.pdf", {12345})},
        {u"0000001234 00000 n \n", FormatBounded(1023, u"%010lld 00000 n \n", {1234LL})},
        {u"-5 18446744073709551615", FormatBounded(1023, u"%d %llu", {-5, UINT64_MAX})},
        {u"-9223372036854775808", FormatBounded(1023, u"%lld", {INT64_MIN})},
        {u"100%", FormatBounded(1023, u"100%%", {})},
        {u"a() b", FormatBounded(1023, u"a(%s) b%d", {})},  // missing arguments write nothing
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, c.actual);
}

TEST(FormatBounded, CutsAtTheLimit) {
    // The result keeps exactly 1023 of the 5000 characters, so no place within the limit goes to a
    // terminator.
    std::u16string longText(5000, u'字');
    std::u16string out = FormatBounded(1023, u"%s", {longText});
    EXPECT_EQ(out, std::u16string(1023, u'字'));
    // Literal text counts towards the limit too: abc takes three of the four places, which leaves
    // room for the first digit of 12345.
    EXPECT_EQ(FormatBounded(4, u"abc%d", {12345}), u"abc1");
}

}  // namespace
}  // namespace quillet
