#pragma once
// The encryption of a merged file that carries restricted inputs: AES-256
// (revision 6) with the empty user password, so every viewer opens it
// without asking, a random owner password that nobody keeps, and the
// permissions the caller gives (the intersection of the inputs').
//
// Every string and stream of the output except the /Encrypt dictionary is
// encrypted, each with a fresh random IV; the merger calls EncryptString and
// EncryptStream as it writes them. Safe to use from several threads at once.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pdf/crypt/crypt_types.h"
#include "pdf/crypt/encrypt_values.h"
#include "platform/crypto/secret_bytes.h"

namespace quillet {

struct OutputEncryptionResult;
OutputEncryptionResult MakeOutputEncryption(std::uint32_t permissions);

class OutputEncryption {
public:
    // The /Encrypt dictionary to write, entry by entry: /Filter /Standard,
    // /V 5, /R 6, /Length 256, /CF << /StdCF << /AuthEvent /DocOpen /CFM
    // /AESV3 /Length 32 >> >>, /StmF /StdCF, /StrF /StdCF, /P, /O, /U, /OE,
    // /UE, /Perms and /EncryptMetadata true. It is never encrypted itself.
    const EncryptValues& dictionary() const { return dictionary_; }
    // 16 random bytes; the trailer must say /ID [<id> <id>].
    const std::string& documentId() const { return documentId_; }

    // With AES-256 every object shares the file key, so no object number is
    // needed: the bytes to write in place of `plain`.
    CryptData EncryptString(std::string_view plain) const { return Encrypt(plain); }
    CryptData EncryptStream(std::string_view plain) const { return Encrypt(plain); }

private:
    friend OutputEncryptionResult MakeOutputEncryption(std::uint32_t permissions);
    CryptData Encrypt(std::string_view plain) const;

    EncryptValues dictionary_;
    std::string documentId_;
    crypto::SecretBytes fileKey_;
};

struct OutputEncryptionResult {
    CryptStatus status = CryptStatus::Ok;  // CryptoFailed when no random bytes could be had
    std::optional<OutputEncryption> encryption;
};

// MakeOutputEncryption (declared above) sets up fresh keys and salts for a
// file granting `permissions`: effective bits (see permissions.h); the
// reserved bits of /P are set here.

}  // namespace quillet
