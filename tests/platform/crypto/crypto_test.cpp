// Known answers from the published test vectors (RFC 1321, FIPS 180-2,
// RFC 6229, FIPS 197, SP 800-38A), and the argument checks every backend of
// crypto.h must make alike.
#include "platform/crypto/crypto.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet::crypto {
namespace {

// Reads two digits per byte, so "00ff" gives 0x00 and 0xFF. A single digit left at the end is
// dropped, and std::stoi throws on a pair that does not begin with a number.
std::vector<std::uint8_t> Hex(std::string_view hex) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

// Writes the high four bits first and in lower case. The expected strings are compared as text, so
// they must be lower case as well.
std::string ToHex(ConstBytes bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (std::uint8_t b : bytes) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

// The expected digest is kept as hex text, so a mismatch prints readably.
struct DigestCase {
    HashAlgorithm algorithm;
    std::string message;
    std::string expected;
};

TEST(CryptoDigest, MatchesPublishedVectors) {
    // The 56-byte message matters for SHA-256: with the padding byte and the 8-byte length it
    // comes to 65 bytes, one more than a block, so the padding spills into a second block. "abc"
    // fits in one.
    const DigestCase cases[] = {
        {HashAlgorithm::Md5, "", "d41d8cd98f00b204e9800998ecf8427e"},
        {HashAlgorithm::Md5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {HashAlgorithm::Md5, "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {HashAlgorithm::Sha256, "abc",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {HashAlgorithm::Sha256, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {HashAlgorithm::Sha384, "abc",
         "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed"
         "8086072ba1e7cc2358baeca134c825a7"},
        {HashAlgorithm::Sha512, "abc",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
         "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
    };
    for (const DigestCase& c : cases) {
        // The output is sized by DigestSize because Digest accepts no other length.
        std::vector<std::uint8_t> out(DigestSize(c.algorithm));
        ASSERT_TRUE(Digest(c.algorithm, {AsBytes(c.message)}, out)) << c.message;
        EXPECT_EQ(ToHex(out), c.expected) << c.message;
    }
}

TEST(CryptoDigest, PiecesHashAsTheirConcatenation) {
    const std::string whole = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    for (HashAlgorithm algorithm : {HashAlgorithm::Md5, HashAlgorithm::Sha256,
                                    HashAlgorithm::Sha384, HashAlgorithm::Sha512}) {
        std::vector<std::uint8_t> once(DigestSize(algorithm)), pieces(DigestSize(algorithm));
        ASSERT_TRUE(Digest(algorithm, {AsBytes(whole)}, once));
        // The 56 bytes are cut into 7, 0 and 49. The empty piece must neither change the result
        // nor be refused. The substr temporaries live until the call has returned, so the views
        // into them stay valid.
        ASSERT_TRUE(Digest(algorithm,
                           {AsBytes(whole.substr(0, 7)), ConstBytes(), AsBytes(whole.substr(7))},
                           pieces));
        EXPECT_EQ(once, pieces);
    }
}

TEST(CryptoDigest, RefusesAnOutputOfTheWrongSize) {
    // 20 bytes is too short for SHA-256 (32) and too long for MD5 (16), so the size must match
    // exactly in both directions; a larger buffer is not partly filled.
    std::vector<std::uint8_t> out(20);
    EXPECT_FALSE(Digest(HashAlgorithm::Sha256, {AsBytes("abc")}, out));
    EXPECT_FALSE(Digest(HashAlgorithm::Md5, {AsBytes("abc")}, out));
}

TEST(CryptoRc4, MatchesPublishedVectors) {
    struct Case {
        std::string key, plain, expected;
    };
    // RC4 XORs the key stream into the input, so sixteen zero bytes of plain text bring out the
    // key stream itself.
    const Case cases[] = {
        {"Key", "Plaintext", "bbf316e8d940af0ad3"},
        {"Wiki", "pedia", "1021bf0420"},
        {"Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"},
        // RFC 6229, 40-bit key 0x0102030405: the first 16 bytes of key stream.
        {std::string("\x01\x02\x03\x04\x05"), std::string(16, '\0'),
         "b2396305f03dc027ccc3524a0a1118a8"},
    };
    for (const Case& c : cases) {
        // A stream cipher neither pads nor shortens, so the output is as long as the input.
        std::vector<std::uint8_t> out(c.plain.size());
        ASSERT_TRUE(Rc4(AsBytes(c.key), AsBytes(c.plain), out));
        EXPECT_EQ(ToHex(out), c.expected) << c.key;
        // RC4 is its own inverse, in place as well.
        ASSERT_TRUE(Rc4(AsBytes(c.key), out, out));
        EXPECT_EQ(std::string(out.begin(), out.end()), c.plain);
    }
}

TEST(CryptoRc4, RefusesKeysOutsideOneTo256Bytes) {
    // 257 is one byte past the longest key. Its first 256 bytes are accepted below, which pins the
    // upper limit exactly, and the empty key pins the lower one.
    std::vector<std::uint8_t> data(4), longKey(257, 1);
    EXPECT_FALSE(Rc4(ConstBytes(), data, data));
    EXPECT_FALSE(Rc4(longKey, data, data));
    EXPECT_TRUE(Rc4(ConstBytes(longKey).first(256), data, data));
}

TEST(CryptoAes, EcbMatchesFips197) {
    const auto plain = Hex("00112233445566778899aabbccddeeff");
    struct Case {
        std::string key, expected;
    };
    // The keys are 16 and 32 bytes long, for AES-128 and AES-256. A 24-byte key, which AES itself
    // allows, is refused by this interface, as a later test checks.
    const Case cases[] = {
        {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "8ea2b7ca516745bfeafc49904b496089"},
    };
    for (const Case& c : cases) {
        const auto key = Hex(c.key);
        std::vector<std::uint8_t> out(16), back(16);
        ASSERT_TRUE(AesEcbEncrypt(key, plain, out));
        EXPECT_EQ(ToHex(out), c.expected);
        // Decrypting goes into a separate buffer, so an untouched output cannot pass for the plain
        // text.
        ASSERT_TRUE(AesEcbDecrypt(key, out, back));
        EXPECT_EQ(back, plain);
    }
}

TEST(CryptoAes, CbcMatchesSp80038a) {
    const auto iv = Hex("000102030405060708090a0b0c0d0e0f");
    // Four blocks, 64 bytes, so that chaining is covered: the IV affects the first block directly,
    // and each later block is mixed with the cipher text before it. The expected output is 64
    // bytes too, as no padding is added.
    const auto plain = Hex(
        "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
        "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    struct Case {
        std::string key, expected;
    };
    const Case cases[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c",
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
         "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
        {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
         "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
         "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
    };
    for (const Case& c : cases) {
        const auto key = Hex(c.key);
        std::vector<std::uint8_t> data = plain;
        ASSERT_TRUE(AesCbcEncrypt(key, iv, data, data));  // in place
        EXPECT_EQ(ToHex(data), c.expected);
        // Decrypting in place needs care in a backend: each cipher block is still needed for the
        // block after it, so it must be kept before plain text overwrites it.
        ASSERT_TRUE(AesCbcDecrypt(key, iv, data, data));
        EXPECT_EQ(data, plain);
    }
}

TEST(CryptoAes, RefusesBadKeysIvsAndPartialBlocks) {
    // The calls below each spoil one argument and keep the others valid, so a refusal can be
    // traced to that argument. The partial buffer is one whole block and 4 bytes more.
    const std::vector<std::uint8_t> key16(16), key24(24), iv(16), shortIv(8);
    std::vector<std::uint8_t> block(16), partial(20);
    EXPECT_FALSE(AesCbcEncrypt(key24, iv, block, block));
    EXPECT_FALSE(AesCbcEncrypt(key16, shortIv, block, block));
    EXPECT_FALSE(AesCbcDecrypt(key16, iv, partial, partial));
    EXPECT_FALSE(AesEcbEncrypt(key16, partial, partial));
    std::vector<std::uint8_t> longer(32);
    EXPECT_FALSE(AesEcbDecrypt(key16, block, longer));  // output size differs
    std::vector<std::uint8_t> none;
    EXPECT_TRUE(AesCbcEncrypt(key16, iv, none, none));  // no blocks is no work
}

TEST(CryptoRandom, FillsWithFreshBytesEachTime) {
    std::vector<std::uint8_t> a(32), b(32);
    ASSERT_TRUE(FillSecureRandom(a));
    ASSERT_TRUE(FillSecureRandom(b));
    // Two independent 32-byte draws agree with a chance of 2^-256, so an equal pair means the
    // generator repeated itself.
    EXPECT_NE(a, b);
    // Catches a backend that reports success without writing, since the vector starts out as
    // zeros.
    EXPECT_NE(a, std::vector<std::uint8_t>(32));
}

// The two forms end differently: a byte buffer keeps its length and reads as zeros, while a string
// is also left empty.
TEST(CryptoWipe, ZeroesBuffersAndStrings) {
    std::vector<std::uint8_t> bytes(16, 0xAB);
    SecureWipe(bytes);
    EXPECT_EQ(bytes, std::vector<std::uint8_t>(16));
    std::string text = "a password that must not linger";
    SecureWipe(text);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(std::string(text.data(), text.data() + text.capacity()).find_first_not_of('\0'),
              std::string::npos);
}

}  // namespace
}  // namespace quillet::crypto
