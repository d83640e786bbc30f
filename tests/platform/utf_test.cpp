/*
 * Checks that ToUtf8 undoes FromUtf8 for text and for bytes that are not UTF-8, and pins single
 * conversions.
 */
#include "platform/utf.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(Utf, RoundTripsTextAndRawBytes) {
    // The last sample needs its explicit length, 3 + 1 + 6 = 10, or the string would end at the
    // null.
    const std::string samples[] = {
        "plain.pdf",
        "转换结果_合并.pdf",
        "emoji \xF0\x9F\x98\x80.png",
        "latin1 \xE9t\xE9.txt",       // not UTF-8: bytes must survive as they are
        "truncated \xE4\xB8",         // a cut sequence
        std::string("nul\0inside", 10),
    };
    for (const std::string& s : samples) EXPECT_EQ(ToUtf8(FromUtf8(s)), s) << s;
    EXPECT_EQ(FromUtf8("转"), u"转");
    EXPECT_EQ(FromUtf8("\xF0\x9F\x98\x80"), u"\U0001F600");
}

TEST(Utf, LoneSurrogatesThatAreNotEscapesBecomeReplacementCharacters) {
    EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace quillet
