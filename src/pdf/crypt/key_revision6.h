#pragma once
// Revisions 5 and 6 of the standard security handler (AES-256): the password
// hash, the recovery of the file key from /U and /UE, the /Perms check, and
// the making of /U, /UE, /O, /OE and /Perms for a new file.
#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/crypt/crypt_types.h"
#include "platform/crypto/secret_bytes.h"

namespace quillet {

// The 32-byte hash of a password (UTF-8, at most 127 bytes are used) with a
// salt and, for the owner's values, the 48 bytes of /U. Revision 5 takes one
// SHA-256; revision 6 iterates SHA-256/384/512 over AES-128 output until its
// stopping rule holds. Empty if the crypto library failed.
crypto::SecretBytes PasswordHashRevision6(int revision, std::string_view password,
                                          crypto::ConstBytes salt, crypto::ConstBytes userData);

struct Revision6Values {
    int revision = 0;      // 5 or 6
    std::string_view u;    // /U: hash, validation salt, key salt (48 bytes; more are ignored)
    std::string_view ue;   // /UE: the file key encrypted under the user key (32 bytes)
    std::string_view o = {};   // /O: the owner's hash and salts over /U (48 bytes)
    std::string_view oe = {};  // /OE: the file key encrypted under the owner key (32 bytes)
};

struct FileKeyResult {
    CryptStatus status = CryptStatus::Ok;
    crypto::SecretBytes key;  // 32 bytes when status is Ok
};

// The file key for a user password: Malformed when /U or /UE is too short,
// NeedsPassword when the password does not match /U.
FileKeyResult RecoverFileKeyRevision6(std::string_view password, const Revision6Values& values);
// The same for an owner password, through /O and /OE.
FileKeyResult RecoverFileKeyRevision6Owner(std::string_view password, const Revision6Values& values);

// What /Perms says once decrypted with the file key.
struct PermsCheck {
    bool valid = false;          // it decrypted to the expected layout ("adb" marker)
    std::uint32_t p = 0;         // its copy of /P
    bool encryptMetadata = true;  // its copy of /EncryptMetadata
};
PermsCheck CheckPerms(const crypto::SecretBytes& fileKey, std::string_view perms);

// The values of a new file's /Encrypt dictionary, for a fresh random file key.
struct Revision6Encryption {
    CryptStatus status = CryptStatus::Ok;
    crypto::SecretBytes fileKey;  // 32 bytes
    std::string o, u;             // 48 bytes each
    std::string oe, ue;           // 32 bytes each
    std::string perms;            // 16 bytes
};
Revision6Encryption MakeRevision6Encryption(std::string_view userPassword,
                                            std::string_view ownerPassword, std::uint32_t p,
                                            bool encryptMetadata);

}  // namespace quillet
