#pragma once
// File keys of revisions 2 to 4 of the standard security handler, derived
// from the user password with MD5, and the check of that key against /U.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/crypto/secret_bytes.h"

namespace quillet {

struct Revision4Values {
    int revision = 0;               // 2, 3 or 4
    std::string_view o;             // /O
    std::string_view u;             // /U
    std::uint32_t p = 0;            // /P
    std::string_view firstId;       // the first string of the trailer's /ID
    bool encryptMetadata = true;    // /EncryptMetadata (read from revision 4 on)
};

// The file key of `keyLength` bytes (5 to 16) for a user password; empty if
// the crypto library failed. Only the first 32 bytes of /O are hashed, and a
// shorter /O is padded with zeros, as other readers do.
crypto::SecretBytes FileKeyRevision4(std::string_view password, const Revision4Values& values,
                                     std::size_t keyLength);

// True when /U is what this file key makes of the padding string: all 32
// bytes for revision 2, the first 16 from revision 3 on.
bool FileKeyMatchesU(const crypto::SecretBytes& fileKey, const Revision4Values& values);

// The padded user password that /O holds under an owner password's key
// (keyLength bytes, 5 to 16); empty if the crypto library failed. Whether it
// is the user password is for FileKeyRevision4 and FileKeyMatchesU to say.
crypto::SecretBytes UserPasswordFromO(std::string_view ownerPassword, const Revision4Values& values,
                                      std::size_t keyLength);

}  // namespace quillet
