/*
 * Checks the ownership rules of a buffer for key material: moving empties the source, copying
 * takes an explicit Clone, and wiping releases the content.
 */
#include "platform/crypto/secret_bytes.h"

#include <gtest/gtest.h>

#include <utility>

namespace quillet::crypto {
namespace {

TEST(SecretBytes, HoldsItsBytesAndHandsThemOnWhenMoved) {
    const std::uint8_t raw[] = {1, 2, 3, 4, 5};
    SecretBytes key{ConstBytes(raw)};
    ASSERT_EQ(key.size(), 5u);
    EXPECT_EQ(key.view(), std::string_view("\x01\x02\x03\x04\x05", 5));

    SecretBytes moved = std::move(key);
    EXPECT_TRUE(key.empty());  // NOLINT(bugprone-use-after-move): moved-from is defined empty
    EXPECT_EQ(moved[4], 5);

    // The target already holds three bytes, so the assignment must replace them and take the new
    // size.
    SecretBytes target(3);
    target = std::move(moved);
    EXPECT_EQ(target.size(), 5u);
    EXPECT_TRUE(moved.empty());  // NOLINT(bugprone-use-after-move)
}

TEST(SecretBytes, CopiesOnlyWhenAskedAndCutsWithFirst) {
    const std::uint8_t raw[] = {9, 8, 7, 6};
    SecretBytes key{ConstBytes(raw)};
    SecretBytes copy = key.Clone();
    // Changing the copy must not reach the original, which shows that Clone duplicates the bytes.
    copy[0] = 0;
    EXPECT_EQ(key[0], 9);
    EXPECT_EQ(key.First(2).view(), std::string_view("\x09\x08", 2));
    // A length beyond the end is cut to what is there, so First(10) of four bytes gives four.
    EXPECT_EQ(key.First(10).size(), 4u);
    EXPECT_EQ(SecretBytes(7).view(), std::string_view("\0\0\0\0\0\0\0", 7));
}

TEST(SecretBytes, WipeEmptiesIt) {
    SecretBytes key(8);
    key[0] = 1;
    key.Wipe();
    EXPECT_TRUE(key.empty());
    EXPECT_EQ(key.data(), nullptr);
}

}  // namespace
}  // namespace quillet::crypto
