/*
 * Derives the file key from a user password, checks it against /U, and recovers the padded user
 * password from /O with an owner password. The owner route feeds the user one: the 32 bytes from
 * UserPasswordFromO go into FileKeyRevision4 as a password, and FileKeyMatchesU then decides
 * whether the key fits. Nothing is kept between calls, and an empty SecretBytes stands for failure
 * throughout.
 */
#include "pdf/crypt/key_revision4.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace quillet {
namespace {

using crypto::AsBytes;
using crypto::ConstBytes;
using crypto::HashAlgorithm;
using crypto::SecretBytes;

// Pads a password and /O to 32 bytes (this string is also the empty password).
constexpr std::array<std::uint8_t, 32> kPasswordPadding = {
    0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E, 0x56, 0xFF, 0xFA, 0x01, 0x08,
    0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68, 0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

SecretBytes PaddedPassword(std::string_view password) {
    SecretBytes padded(32);
    // Bytes past the 32nd are ignored. A 5-byte password is followed by the first 27 padding
    // bytes, and a 32-byte one takes none.
    std::size_t n = std::min<std::size_t>(password.size(), 32);
    std::memcpy(padded.data(), password.data(), n);
    std::memcpy(padded.data() + n, kPasswordPadding.data(), 32 - n);
    return padded;
}

// The first 32 bytes, zero-padded when shorter.
std::array<std::uint8_t, 32> First32(std::string_view value) {
    std::array<std::uint8_t, 32> bytes{};
    std::memcpy(bytes.data(), value.data(), std::min<std::size_t>(value.size(), 32));
    return bytes;
}

// RC4 over `data` in place, with the key XOR-ed by `round` (0: the key itself).
bool Rc4Round(const SecretBytes& key, std::uint8_t round, crypto::MutableBytes data) {
    // Works on a copy, so each round XORs the original key and not the previous round's.
    SecretBytes roundKey = key.Clone();
    for (std::size_t i = 0; i < roundKey.size(); ++i) roundKey[i] ^= round;
    return crypto::Rc4(roundKey.bytes(), data, data);
}

}  // namespace

SecretBytes FileKeyRevision4(std::string_view password, const Revision4Values& values,
                             std::size_t keyLength) {
    // The key is cut from a 16-byte MD5 digest, so 16 is the upper limit; a length out of range
    // gives an empty key, which FileKeyMatchesU rejects.
    if (keyLength < 5 || keyLength > 16) return {};
    SecretBytes padded = PaddedPassword(password);
    const std::array<std::uint8_t, 32> o = First32(values.o);
    // Low byte first whatever the host's byte order: 0xFFFFFFFC is hashed as FC FF FF FF.
    const std::uint8_t p[4] = {static_cast<std::uint8_t>(values.p),
                               static_cast<std::uint8_t>(values.p >> 8),
                               static_cast<std::uint8_t>(values.p >> 16),
                               static_cast<std::uint8_t>(values.p >> 24)};
    static constexpr std::uint8_t kMetadataInClear[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    const bool metadataInClear = values.revision >= 4 && !values.encryptMetadata;

    SecretBytes digest(16);
    // The order of the pieces is part of the key. The last is empty unless metadata is left in
    // clear, and then adds nothing to the hash.
    ConstBytes pieces[] = {padded.bytes(), o, p, AsBytes(values.firstId),
                           metadataInClear ? ConstBytes(kMetadataInClear) : ConstBytes()};
    if (!crypto::Digest(HashAlgorithm::Md5, pieces, digest.writable())) return {};
    if (values.revision >= 3) {
        for (int i = 0; i < 50; ++i) {
            // Only the first keyLength bytes go into the next round, unlike the owner key below,
            // which rehashes all 16.
            if (!crypto::Digest(HashAlgorithm::Md5, {digest.bytes().first(keyLength)},
                                digest.writable())) {
                return {};
            }
        }
    }
    return digest.First(keyLength);
}

bool FileKeyMatchesU(const SecretBytes& fileKey, const Revision4Values& values) {
    // The length needed here is what the memcmp calls below read from /U.
    if (fileKey.empty() || values.u.size() < (values.revision >= 3 ? 16u : 32u)) return false;
    if (values.revision <= 2) {
        std::array<std::uint8_t, 32> computed = kPasswordPadding;
        if (!Rc4Round(fileKey, 0, computed)) return false;
        return std::memcmp(computed.data(), values.u.data(), 32) == 0;
    }
    std::array<std::uint8_t, 16> computed{};
    if (!crypto::Digest(HashAlgorithm::Md5, {kPasswordPadding, AsBytes(values.firstId)},
                        computed)) {
        return false;
    }
    for (std::uint8_t round = 0; round < 20; ++round) {
        if (!Rc4Round(fileKey, round, computed)) return false;
    }
    return std::memcmp(computed.data(), values.u.data(), 16) == 0;
}

SecretBytes UserPasswordFromO(std::string_view ownerPassword, const Revision4Values& values,
                              std::size_t keyLength) {
    if (keyLength < 5 || keyLength > 16) return {};
    SecretBytes padded = PaddedPassword(ownerPassword);
    SecretBytes digest(16);
    if (!crypto::Digest(HashAlgorithm::Md5, {padded.bytes()}, digest.writable())) return {};
    if (values.revision >= 3) {
        for (int i = 0; i < 50; ++i) {
            if (!crypto::Digest(HashAlgorithm::Md5, {digest.bytes()}, digest.writable())) return {};
        }
    }
    // Revision 2 takes a 5-byte owner key whatever keyLength says.
    SecretBytes key = digest.First(values.revision >= 3 ? keyLength : 5);
    const std::array<std::uint8_t, 32> o = First32(values.o);
    SecretBytes user{ConstBytes(o)};
    if (values.revision <= 2) {
        if (!Rc4Round(key, 0, user.writable())) return {};
        return user;
    }
    // RC4 XORs a keystream onto the data, so applying the same twenty round keys again removes the
    // layers they added.
    for (int round = 19; round >= 0; --round) {
        if (!Rc4Round(key, static_cast<std::uint8_t>(round), user.writable())) return {};
    }
    return user;
}

}  // namespace quillet
