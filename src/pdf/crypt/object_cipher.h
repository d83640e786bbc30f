#pragma once
// Encryption and decryption of one string's or stream's bytes: the key of
// the object that holds them, RC4, and AES-CBC with the IV in front of the
// data and PKCS#7 padding at its end.
#include <cstdint>
#include <string_view>

#include "pdf/crypt/crypt_types.h"
#include "platform/crypto/secret_bytes.h"

namespace quillet {

// The key for the strings and streams of one object: for RC4 and AESV2 the
// MD5 of the file key, the low three bytes of the object number, the low two
// of the generation (and "sAlT" for AES), cut to the file key's length plus
// five, at most 16 bytes (always 16 for AES); for AESV3 the file key itself.
// Empty for Identity and Unsupported, or if the crypto library failed.
crypto::SecretBytes ObjectKey(const crypto::SecretBytes& fileKey, CryptMethod method,
                              std::int32_t objectNumber, std::int32_t generation);

// Decrypts data of `method` belonging to the object. Identity returns the
// bytes unchanged; Unsupported gives UnsupportedMethod. AES data must be
// empty (an empty string left unencrypted), or an IV followed by whole
// blocks whose padding is sound, otherwise it is Malformed.
CryptData DecryptObjectData(const crypto::SecretBytes& fileKey, CryptMethod method,
                            std::int32_t objectNumber, std::int32_t generation,
                            std::string_view data);

// AES-CBC of `plain` under a 16- or 32-byte key: the IV, then the padded
// ciphertext. DecryptAesCbc undoes it (with the checks above).
CryptData EncryptAesCbc(crypto::ConstBytes key, crypto::ConstBytes iv, std::string_view plain);
CryptData DecryptAesCbc(crypto::ConstBytes key, std::string_view data);

}  // namespace quillet
