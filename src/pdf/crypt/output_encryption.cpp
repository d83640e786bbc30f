/*
 * Sets up the AES-256 encryption of one output file and then encrypts its strings and streams.
 * MakeOutputEncryption turns the permissions into /P, draws a random owner password and document
 * ID, has the keys derived from them and moves the results into an OutputEncryption, which the
 * caller receives only if every step succeeded. Encrypt afterwards just reads the file key kept
 * there.
 */
#include "pdf/crypt/output_encryption.h"

#include <cstdio>

#include "pdf/crypt/key_revision6.h"
#include "pdf/crypt/object_cipher.h"
#include "pdf/crypt/permissions.h"

namespace quillet {
namespace {

constexpr char kCryptFilterName[] = "StdCF";

// 32 hexadecimal digits from 16 random bytes: a password no one will type,
// in the plain ASCII that needs no SASLprep.
crypto::SecretBytes RandomOwnerPassword() {
    crypto::SecretBytes random(16);
    if (!crypto::FillSecureRandom(random.writable())) return {};
    crypto::SecretBytes password(32);
    static constexpr char kHex[] = "0123456789abcdef";
    // The high half of each byte comes first, so 0xA7 becomes "a7".
    for (std::size_t i = 0; i < random.size(); ++i) {
        password[2 * i] = static_cast<std::uint8_t>(kHex[random[i] >> 4]);
        password[2 * i + 1] = static_cast<std::uint8_t>(kHex[random[i] & 0x0F]);
    }
    return password;
}

}  // namespace

OutputEncryptionResult MakeOutputEncryption(std::uint32_t permissions) {
    OutputEncryptionResult result;
    const std::int32_t p = OutputPValue(permissions);
    crypto::SecretBytes ownerPassword = RandomOwnerPassword();
    std::string id(16, '\0');
    // An empty password is how RandomOwnerPassword reports failure; going on with it would let the
    // empty password open the file as its owner.
    if (ownerPassword.empty() || !crypto::FillSecureRandom(crypto::AsWritableBytes(id))) {
        result.status = CryptStatus::CryptoFailed;
        return result;
    }
    Revision6Encryption keys =
        MakeRevision6Encryption("", ownerPassword.view(), static_cast<std::uint32_t>(p), true);
    if (keys.status != CryptStatus::Ok) {
        result.status = keys.status;
        return result;
    }

    OutputEncryption encryption;
    EncryptValues& d = encryption.dictionary_;
    d.filter = "Standard";
    d.v = 5;
    d.r = 6;
    d.length = 256;
    // The 32 here counts bytes and the 256 above counts bits; both describe the same key size.
    d.cryptFilters.push_back({kCryptFilterName, "AESV3", 32, "DocOpen"});
    d.stmF = kCryptFilterName;
    d.strF = kCryptFilterName;
    d.p = p;
    d.o = std::move(keys.o);
    d.u = std::move(keys.u);
    d.oe = std::move(keys.oe);
    d.ue = std::move(keys.ue);
    d.perms = std::move(keys.perms);
    d.encryptMetadata = true;
    encryption.documentId_ = std::move(id);
    encryption.fileKey_ = std::move(keys.fileKey);
    result.encryption.emplace(std::move(encryption));
    return result;
}

CryptData OutputEncryption::Encrypt(std::string_view plain) const {
    std::uint8_t iv[crypto::kAesBlockSize];
    // All objects share one key, so a repeated IV would make equal beginnings of two plaintexts
    // visible as equal ciphertext.
    if (!crypto::FillSecureRandom(iv)) return CryptData{CryptStatus::CryptoFailed, {}};
    return EncryptAesCbc(fileKey_.bytes(), iv, plain);
}

}  // namespace quillet
