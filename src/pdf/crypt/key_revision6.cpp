#include "pdf/crypt/key_revision6.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace quillet {
namespace {

using crypto::AsBytes;
using crypto::ConstBytes;
using crypto::HashAlgorithm;
using crypto::SecretBytes;

constexpr std::size_t kHashSize = 32;
constexpr std::size_t kSaltSize = 8;
constexpr std::size_t kUserDataSize = 48;  // hash, validation salt, key salt
constexpr std::size_t kMaxPasswordBytes = 127;
constexpr std::array<std::uint8_t, 16> kZeroIv{};

std::string_view UsedPassword(std::string_view password) {
    return password.substr(0, std::min(password.size(), kMaxPasswordBytes));
}

// One round of the revision 6 hash: E = AES-128-CBC(key K[0..16], IV K[16..32])
// of 64 copies of (password, K, user data); then K = SHA-2 of E, the variant
// chosen by the first 16 bytes of E taken as a number modulo 3.
bool HashRound(std::string_view password, SecretBytes& k, ConstBytes userData, SecretBytes& k1,
               SecretBytes& e, std::uint8_t& lastByte) {
    const std::size_t unit = password.size() + k.size() + userData.size();
    const std::size_t length = 64 * unit;
    for (std::size_t copy = 0; copy < 64; ++copy) {
        std::uint8_t* at = k1.data() + copy * unit;
        std::memcpy(at, password.data(), password.size());
        std::memcpy(at + password.size(), k.data(), k.size());
        if (!userData.empty()) {
            std::memcpy(at + password.size() + k.size(), userData.data(), userData.size());
        }
    }
    auto input = k1.bytes().first(length);
    auto output = e.writable().first(length);
    if (!crypto::AesCbcEncrypt(k.bytes().first(16), k.bytes().subspan(16, 16), input, output)) {
        return false;
    }
    unsigned sum = 0;  // 256 ≡ 1 (mod 3), so the byte sum has the number's remainder
    for (std::size_t i = 0; i < 16; ++i) sum += e[i];
    static constexpr HashAlgorithm kByRemainder[] = {HashAlgorithm::Sha256, HashAlgorithm::Sha384,
                                                     HashAlgorithm::Sha512};
    HashAlgorithm next = kByRemainder[sum % 3];
    SecretBytes digest(crypto::DigestSize(next));
    if (!crypto::Digest(next, {ConstBytes(output)}, digest.writable())) return false;
    lastByte = e[length - 1];
    k = std::move(digest);
    return true;
}

// The user key (from the key salt) decrypts /UE, or the owner key /OE.
bool CryptFileKey(const SecretBytes& intermediate, ConstBytes in, crypto::MutableBytes out,
                  bool encrypt) {
    return encrypt ? crypto::AesCbcEncrypt(intermediate.bytes(), kZeroIv, in, out)
                   : crypto::AesCbcDecrypt(intermediate.bytes(), kZeroIv, in, out);
}

}  // namespace

SecretBytes PasswordHashRevision6(int revision, std::string_view password, ConstBytes salt,
                                  ConstBytes userData) {
    password = UsedPassword(password);
    SecretBytes k(kHashSize);
    if (!crypto::Digest(HashAlgorithm::Sha256, {AsBytes(password), salt, userData},
                        k.writable())) {
        return {};
    }
    if (revision < 6) return k;

    // K grows to 64 bytes (SHA-512), so the buffers fit every round.
    const std::size_t largest = 64 * (password.size() + 64 + userData.size());
    SecretBytes k1(largest), e(largest);
    // At least 64 rounds, then until E's last byte is at most the round count - 32.
    for (unsigned round = 1;; ++round) {
        std::uint8_t lastByte = 0;
        if (!HashRound(password, k, userData, k1, e, lastByte)) return {};
        if (round >= 64 && lastByte <= round - 32) break;
    }
    return k.First(kHashSize);
}

namespace {

// The file key behind one password's pair: `hashed` (hash, validation salt,
// key salt) and `encryptedKey`, both hashed with `userData` (the owner's
// pair covers /U, the user's nothing).
FileKeyResult RecoverFileKey(int revision, std::string_view password, std::string_view hashed,
                             std::string_view encryptedKey, ConstBytes userData) {
    FileKeyResult result;
    if (hashed.size() < kUserDataSize || encryptedKey.size() < kHashSize) {
        result.status = CryptStatus::Malformed;
        return result;
    }
    ConstBytes h = AsBytes(hashed);
    ConstBytes validationSalt = h.subspan(kHashSize, kSaltSize);
    ConstBytes keySalt = h.subspan(kHashSize + kSaltSize, kSaltSize);

    SecretBytes check = PasswordHashRevision6(revision, password, validationSalt, userData);
    if (check.empty()) {
        result.status = CryptStatus::CryptoFailed;
        return result;
    }
    if (std::memcmp(check.data(), h.data(), kHashSize) != 0) {
        result.status = CryptStatus::NeedsPassword;
        return result;
    }
    SecretBytes intermediate = PasswordHashRevision6(revision, password, keySalt, userData);
    SecretBytes fileKey(kHashSize);
    if (intermediate.empty() ||
        !CryptFileKey(intermediate, AsBytes(encryptedKey).first(kHashSize), fileKey.writable(), false)) {
        result.status = CryptStatus::CryptoFailed;
        return result;
    }
    result.key = std::move(fileKey);
    return result;
}

}  // namespace

FileKeyResult RecoverFileKeyRevision6(std::string_view password, const Revision6Values& values) {
    return RecoverFileKey(values.revision, password, values.u, values.ue, {});
}

FileKeyResult RecoverFileKeyRevision6Owner(std::string_view password, const Revision6Values& values) {
    if (values.u.size() < kUserDataSize) {
        FileKeyResult result;
        result.status = CryptStatus::Malformed;
        return result;
    }
    return RecoverFileKey(values.revision, password, values.o, values.oe,
                          AsBytes(values.u).first(kUserDataSize));
}

PermsCheck CheckPerms(const SecretBytes& fileKey, std::string_view perms) {
    PermsCheck check;
    if (perms.size() < 16 || fileKey.size() != kHashSize) return check;
    SecretBytes plain(16);
    if (!crypto::AesEcbDecrypt(fileKey.bytes(), AsBytes(perms).first(16), plain.writable())) {
        return check;
    }
    check.valid = plain[9] == 'a' && plain[10] == 'd' && plain[11] == 'b';
    check.p = static_cast<std::uint32_t>(plain[0]) | static_cast<std::uint32_t>(plain[1]) << 8 |
              static_cast<std::uint32_t>(plain[2]) << 16 |
              static_cast<std::uint32_t>(plain[3]) << 24;
    check.encryptMetadata = plain[8] != 'F';
    return check;
}

Revision6Encryption MakeRevision6Encryption(std::string_view userPassword,
                                            std::string_view ownerPassword, std::uint32_t p,
                                            bool encryptMetadata) {
    Revision6Encryption result;
    // File key, user validation and key salts, owner validation and key salts,
    // and the four random bytes at the end of /Perms.
    SecretBytes random(kHashSize + 4 * kSaltSize + 4);
    if (!crypto::FillSecureRandom(random.writable())) {
        result.status = CryptStatus::CryptoFailed;
        return result;
    }
    ConstBytes all = random.bytes();
    SecretBytes fileKey(all.first(kHashSize));
    ConstBytes userSalts = all.subspan(kHashSize, 2 * kSaltSize);
    ConstBytes ownerSalts = all.subspan(kHashSize + 2 * kSaltSize, 2 * kSaltSize);
    ConstBytes permsTail = all.subspan(kHashSize + 4 * kSaltSize, 4);

    auto fail = [] {
        Revision6Encryption failed;  // nothing half-made leaves this function
        failed.status = CryptStatus::CryptoFailed;
        return failed;
    };
    // One password's pair: hash + salts, and the file key under its key.
    auto makePair = [&](std::string_view password, ConstBytes salts, ConstBytes userData,
                        std::string& hashed, std::string& encryptedKey) {
        SecretBytes check = PasswordHashRevision6(6, password, salts.first(kSaltSize), userData);
        SecretBytes key = PasswordHashRevision6(6, password, salts.subspan(kSaltSize), userData);
        if (check.empty() || key.empty()) return false;
        hashed.assign(check.view());
        hashed.append(reinterpret_cast<const char*>(salts.data()), salts.size());
        encryptedKey.assign(kHashSize, '\0');
        return CryptFileKey(key, fileKey.bytes(), crypto::AsWritableBytes(encryptedKey), true);
    };
    if (!makePair(userPassword, userSalts, {}, result.u, result.ue)) return fail();
    if (!makePair(ownerPassword, ownerSalts, AsBytes(result.u), result.o, result.oe)) return fail();

    std::uint8_t permsPlain[16] = {
        static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 8),
        static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 24),
        0xFF, 0xFF, 0xFF, 0xFF,
        static_cast<std::uint8_t>(encryptMetadata ? 'T' : 'F'), 'a', 'd', 'b',
        permsTail[0], permsTail[1], permsTail[2], permsTail[3]};
    result.perms.assign(16, '\0');
    bool permsOk =
        crypto::AesEcbEncrypt(fileKey.bytes(), permsPlain, crypto::AsWritableBytes(result.perms));
    crypto::SecureWipe(permsPlain, sizeof permsPlain);
    if (!permsOk) return fail();
    result.fileKey = std::move(fileKey);
    return result;
}

}  // namespace quillet
