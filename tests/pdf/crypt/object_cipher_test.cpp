#include "pdf/crypt/object_cipher.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet {
namespace {

using crypto::AsBytes;
using crypto::SecretBytes;

const std::string kKey16(16, '\x2A');
const std::string kKey32(32, '\x5C');
const std::string kIv = "0123456789abcdef";

// AES-CBC without padding of exactly these blocks, IV in front: the bytes a
// writer with a faulty padding would leave.
std::string RawAes(const std::string& key, const std::string& blocks) {
    std::string out = blocks;
    EXPECT_TRUE(crypto::AesCbcEncrypt(AsBytes(key), AsBytes(kIv), AsBytes(out),
                                      crypto::AsWritableBytes(out)));
    return kIv + out;
}

TEST(ObjectCipher, AesRoundTripsEveryLengthWithWholePaddingBlocks) {
    for (const std::string* key : {&kKey16, &kKey32}) {
        for (std::size_t n = 0; n <= 33; ++n) {
            const std::string plain(n, static_cast<char>('a' + n % 26));
            CryptData sealed = EncryptAesCbc(AsBytes(*key), AsBytes(kIv), plain);
            ASSERT_TRUE(sealed.ok());
            EXPECT_EQ(sealed.bytes.size(), 16 + (n / 16 + 1) * 16) << n;
            EXPECT_EQ(sealed.bytes.substr(0, 16), kIv);
            CryptData opened = DecryptAesCbc(AsBytes(*key), sealed.bytes);
            ASSERT_TRUE(opened.ok()) << n;
            EXPECT_EQ(opened.bytes, plain);
        }
    }
}

TEST(ObjectCipher, AesRefusesDataThatCannotBeSound) {
    struct Case {
        std::string data;
        const char* what;
    };
    const Case cases[] = {
        {"short", "shorter than an IV"},
        {kIv + "abc", "a partial block"},
        {RawAes(kKey16, std::string(15, 'x') + '\0'), "padding byte 0"},
        {RawAes(kKey16, std::string(15, 'x') + '\x11'), "padding byte 17"},
        {RawAes(kKey16, std::string(13, 'x') + "\x02\x03\x03"), "padding bytes that differ"},
    };
    for (const Case& c : cases) {
        CryptData result = DecryptAesCbc(AsBytes(kKey16), c.data);
        EXPECT_EQ(result.status, CryptStatus::Malformed) << c.what;
        EXPECT_TRUE(result.bytes.empty()) << c.what;
    }
    // A whole block of padding is sound and decrypts to nothing.
    EXPECT_TRUE(DecryptAesCbc(AsBytes(kKey16), RawAes(kKey16, std::string(16, '\x10'))).ok());
}

TEST(ObjectCipher, AesAcceptsTheEmptyFormsWritersUse) {
    // An empty string left unencrypted, and an IV with no blocks.
    for (const std::string& data : {std::string(), kIv}) {
        CryptData result = DecryptAesCbc(AsBytes(kKey16), data);
        ASSERT_TRUE(result.ok());
        EXPECT_TRUE(result.bytes.empty());
    }
}

TEST(ObjectCipher, ObjectKeyLengthsFollowTheMethod) {
    SecretBytes key5(AsBytes("12345")), key16(AsBytes(kKey16)), key32(AsBytes(kKey32));
    EXPECT_EQ(ObjectKey(key5, CryptMethod::Rc4, 7, 0).size(), 10u);
    EXPECT_EQ(ObjectKey(key16, CryptMethod::Rc4, 7, 0).size(), 16u);
    EXPECT_EQ(ObjectKey(key5, CryptMethod::AesV2, 7, 0).size(), 16u);
    EXPECT_EQ(ObjectKey(key32, CryptMethod::AesV3, 7, 0).view(), kKey32);
    EXPECT_TRUE(ObjectKey(key16, CryptMethod::Identity, 7, 0).empty());
    // Each object, generation and method has a key of its own.
    const std::string base(ObjectKey(key16, CryptMethod::Rc4, 7, 0).view());
    EXPECT_NE(base, ObjectKey(key16, CryptMethod::Rc4, 8, 0).view());
    EXPECT_NE(base, ObjectKey(key16, CryptMethod::Rc4, 7, 1).view());
    EXPECT_NE(base, ObjectKey(key16, CryptMethod::AesV2, 7, 0).view());
    // Only the low three bytes of the number and two of the generation count.
    EXPECT_EQ(base, ObjectKey(key16, CryptMethod::Rc4, 7 + (1 << 24), 1 << 16).view());
}

TEST(ObjectCipher, IdentityPassesThroughAndUnknownMethodsFail) {
    SecretBytes key(AsBytes(kKey16));
    CryptData same = DecryptObjectData(key, CryptMethod::Identity, 1, 0, "as is");
    ASSERT_TRUE(same.ok());
    EXPECT_EQ(same.bytes, "as is");
    EXPECT_EQ(DecryptObjectData(key, CryptMethod::Unsupported, 1, 0, "x").status,
              CryptStatus::UnsupportedMethod);
    // RC4 keeps the length and undoes itself.
    CryptData once = DecryptObjectData(key, CryptMethod::Rc4, 3, 0, "stream bytes");
    ASSERT_TRUE(once.ok());
    EXPECT_EQ(once.bytes.size(), 12u);
    EXPECT_EQ(DecryptObjectData(key, CryptMethod::Rc4, 3, 0, once.bytes).bytes, "stream bytes");
}

}  // namespace
}  // namespace quillet
