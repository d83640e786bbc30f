#pragma once
// The standard security handler for files that open with the empty user
// password: revisions 2 to 4 (RC4 and AES-128 crypt filters) and 5 and 6
// (AES-256). OpenStandardSecurity authenticates the password and yields a
// DocumentDecryption that decrypts the file's strings and streams.
//
// A DocumentDecryption holds the file key and nothing else secret; it wipes
// the key when destroyed, never shows it (Describe names the revision and the
// methods only), and is safe to use from several threads at once.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pdf/crypt/crypt_types.h"
#include "pdf/crypt/encrypt_values.h"
#include "platform/crypto/secret_bytes.h"

namespace quillet {

// What a stream is, as far as choosing its decryption goes.
struct StreamKind {
    bool isXrefStream = false;    // /Type /XRef: never encrypted
    bool isMetadata = false;      // /Type /Metadata: in the clear when /EncryptMetadata is false
    bool isEmbeddedFile = false;  // /Type /EmbeddedFile: /EFF applies
    // Set when the stream's /Filter lists /Crypt: the /Name of its decode
    // parameters, "Identity" when it gives none. That filter then decides.
    std::optional<std::string> cryptFilterName = std::nullopt;
};

class DocumentDecryption {
public:
    int revision() const { return revision_; }
    int version() const { return version_; }
    // /P as 32 bits (bits numbered from 1; see permissions.h). For revisions
    // 5 and 6 a /Perms that disagrees with /P narrows it to both.
    std::uint32_t permissions() const { return permissions_; }
    bool encryptMetadata() const { return encryptMetadata_; }
    CryptMethod stringMethod() const { return stringMethod_; }
    CryptMethod streamMethod() const { return streamMethod_; }

    // The method of a crypt filter named in a stream's decode parameters:
    // Identity for "Identity", the /CF entry's method otherwise, Unsupported
    // for a name /CF does not have.
    CryptMethod MethodForCryptFilter(std::string_view name) const;
    // The method for one stream's data.
    CryptMethod MethodForStream(const StreamKind& kind) const;

    // Decrypts a string of the object (objectNumber, generation) with the
    // string method. Strings inside object streams, in the /Encrypt
    // dictionary and in a cross-reference stream's dictionary are never
    // encrypted; the reader does not pass them here.
    CryptData DecryptString(std::int32_t objectNumber, std::int32_t generation,
                            std::string_view data) const;
    // Decrypts a stream's stored bytes with the method MethodForStream chose.
    CryptData DecryptStream(std::int32_t objectNumber, std::int32_t generation,
                            std::string_view data, CryptMethod method) const;

    // The revision, key length and methods for the debug log, e.g.
    // "R4 V4 128-bit key; strings AESV2, streams AESV2; metadata encrypted;
    // print withheld". Never any key or password.
    std::string Describe() const;

private:
    friend struct SecurityOpener;
    int revision_ = 0;
    int version_ = 0;
    std::size_t keyBits_ = 0;
    std::uint32_t permissions_ = 0;
    bool encryptMetadata_ = true;
    CryptMethod stringMethod_ = CryptMethod::Identity;
    CryptMethod streamMethod_ = CryptMethod::Identity;
    CryptMethod embeddedFileMethod_ = CryptMethod::Identity;
    std::vector<std::pair<std::string, CryptMethod>> cryptFilters_;
    std::string note_;  // a remark for Describe (how the key length was found, /Perms)
    crypto::SecretBytes fileKey_;
};

struct SecurityOpenResult {
    CryptStatus status = CryptStatus::Ok;
    // For the debug log: on failure what did not fit (never a key).
    std::string detail;
    std::optional<DocumentDecryption> decryption;  // set when status is Ok
};

// Authenticates the empty user password against the /Encrypt values and the
// first /ID string (empty when the trailer has none). Fails with
// UnsupportedMethod for another handler (public-key, …) or an unknown
// revision, version or method, NeedsPassword when a user password is set,
// and Malformed when the values do not fit together.
SecurityOpenResult OpenStandardSecurity(const EncryptValues& values, std::string_view firstId);

}  // namespace quillet
