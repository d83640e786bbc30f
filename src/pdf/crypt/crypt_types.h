#pragma once
// The result type and the method names shared by the standard security
// handler (decryption of an input) and the output encryptor.
#include <string>
#include <string_view>

namespace quillet {

enum class CryptStatus {
    Ok,
    NeedsPassword,      // the empty user password does not open the file
    UnsupportedMethod,  // another security handler, or a revision, version or method we lack
    Malformed,          // the /Encrypt values or the encrypted data do not fit together
    CryptoFailed,       // the crypto library failed (no random bytes, for instance)
};

// Bytes produced by a decryption or encryption, valid when status is Ok.
struct CryptData {
    CryptStatus status = CryptStatus::Ok;
    std::string bytes;
    bool ok() const { return status == CryptStatus::Ok; }
};

// How one string or stream is encrypted.
enum class CryptMethod {
    Identity,     // not encrypted
    Rc4,          // RC4 with the object key (/V 1 and 2, crypt filter method /V2)
    AesV2,        // AES-128-CBC with the object key (/AESV2)
    AesV3,        // AES-256-CBC with the file key itself (/AESV3)
    Unsupported,  // a crypt filter method we do not know
};

// "Identity", "RC4", "AESV2", "AESV3" or "unsupported", for diagnostics.
std::string_view CryptMethodName(CryptMethod method);

}  // namespace quillet
