/*
 * Opens an encrypted file with an empty password and then decrypts its data. OpenStandardSecurity
 * runs a SecurityOpener, which checks the /Encrypt values, chooses the methods, finds the file key
 * by the routine for the revision and hands over the filled DocumentDecryption. Each step reads
 * fields the earlier ones set, so their order matters, and a failure at any step returns a status
 * and detail without a decryption. Afterwards the const methods of DocumentDecryption pick a
 * method per stream and pass the file key to DecryptObjectData.
 */
#include "pdf/crypt/standard_security.h"

#include <algorithm>

#include "pdf/crypt/key_revision4.h"
#include "pdf/crypt/key_revision6.h"
#include "pdf/crypt/object_cipher.h"
#include "pdf/crypt/permissions.h"

namespace quillet {
namespace {

CryptMethod MethodFromCfm(const std::optional<std::string>& cfm) {
    // A filter without /CFM counts as "None": its data passes through unchanged.
    if (!cfm || *cfm == "None") return CryptMethod::Identity;
    if (*cfm == "V2") return CryptMethod::Rc4;
    if (*cfm == "AESV2") return CryptMethod::AesV2;
    if (*cfm == "AESV3") return CryptMethod::AesV3;
    return CryptMethod::Unsupported;
}

// A crypt filter's /Length in bits: writers put bits (40 to 128) or bytes.
std::optional<std::size_t> FilterKeyBits(std::int64_t length) {
    // The two ranges do not overlap, so the unit is clear from the number: 16 means bytes and
    // gives 128, while 40 is already bits. Values outside both, such as 32 or 45, yield nothing
    // and the caller ignores them.
    if (length >= 5 && length <= 16) return static_cast<std::size_t>(length) * 8;
    if (length >= 40 && length <= 128 && length % 8 == 0) return static_cast<std::size_t>(length);
    return std::nullopt;
}

SecurityOpenResult Failed(CryptStatus status, std::string detail) {
    SecurityOpenResult result;
    result.status = status;
    result.detail = std::move(detail);
    return result;
}

}  // namespace

// Reads the values into a DocumentDecryption step by step; a friend of it.
struct SecurityOpener {
    // Both the reference and the view below are borrowed, so the values and the ID must outlive
    // the call to Open.
    const EncryptValues& values;
    std::string_view firstId;
    DocumentDecryption decryption;

    SecurityOpenResult Open() {
        if (!values.filter) return Failed(CryptStatus::Malformed, "/Encrypt has no /Filter");
        if (*values.filter != "Standard") {
            return Failed(CryptStatus::UnsupportedMethod,
                          "security handler /" + *values.filter + " is not the standard one");
        }
        std::string missing;
        // All five entries are checked before failing, so the detail names every missing one, for
        // example "/O /U".
        for (auto [present, name] : {std::pair{values.v.has_value(), "/V"},
                                     std::pair{values.r.has_value(), "/R"},
                                     std::pair{values.p.has_value(), "/P"},
                                     std::pair{values.o.has_value(), "/O"},
                                     std::pair{values.u.has_value(), "/U"}}) {
            if (!present) missing += std::string(missing.empty() ? "" : " ") + name;
        }
        if (!missing.empty()) return Failed(CryptStatus::Malformed, "/Encrypt lacks " + missing);

        const std::int64_t v = *values.v, r = *values.r;
        if (r < 2 || r > 6) {
            return Failed(CryptStatus::UnsupportedMethod, "revision " + std::to_string(r));
        }
        if (v != 1 && v != 2 && v != 4 && v != 5) {
            return Failed(CryptStatus::UnsupportedMethod, "version " + std::to_string(v));
        }
        // Revisions 5 and 6 go only with version 5, and version 5 only with them. Later steps rely
        // on this: the revision selects the key routine while the version selects the methods.
        if ((r >= 5) != (v == 5)) {
            return Failed(CryptStatus::Malformed,
                          "revision " + std::to_string(r) + " with version " + std::to_string(v));
        }
        decryption.revision_ = static_cast<int>(r);
        decryption.version_ = static_cast<int>(v);
        decryption.permissions_ = PermissionBitsFromP(*values.p);
        // /EncryptMetadata counts only from version 4 on; before that a false value is ignored and
        // metadata is treated as encrypted.
        decryption.encryptMetadata_ = v < 4 || values.encryptMetadata.value_or(true);

        // Runs before the key search, so an unknown method is reported as such and not as a
        // missing password. It needs version_, set above.
        if (SecurityOpenResult failure = ChooseMethods(); failure.status != CryptStatus::Ok) {
            return failure;
        }
        SecurityOpenResult keyed = r <= 4 ? FindKeyRevision4() : FindKeyRevision6();
        if (keyed.status != CryptStatus::Ok) return keyed;
        // The decryption is moved out here, so an opener can be used only once.
        keyed.decryption.emplace(std::move(decryption));
        return keyed;
    }

    // The methods of strings, streams and embedded files.
    SecurityOpenResult ChooseMethods() {
        // Versions 1 and 2 have no crypt filters; /CF, /StmF and /StrF are not consulted.
        if (decryption.version_ < 4) {
            decryption.stringMethod_ = decryption.streamMethod_ = decryption.embeddedFileMethod_ =
                CryptMethod::Rc4;
            return {};
        }
        for (const CryptFilterValues& filter : values.cryptFilters) {
            if (filter.name == "Identity") continue;  // a reserved name; /CF cannot redefine it
            CryptMethod method = MethodFromCfm(filter.method);
            // AESV3 uses the file key itself, at 256 bits, and only version 5 leads to a key of
            // that size.
            if (method == CryptMethod::AesV3 && decryption.version_ < 5) {
                return Failed(CryptStatus::Malformed, "AESV3 crypt filter under version 4");
            }
            // Filters with an unknown method are kept as Unsupported instead of failing at once,
            // so a file that merely lists one can still open. If a name occurs twice, the first
            // entry wins on lookup.
            decryption.cryptFilters_.emplace_back(filter.name, method);
        }
        // The members are references, so assigning to method writes into the decryption even
        // though the loop copies each Choice.
        struct Choice {
            const std::optional<std::string>& name;
            CryptMethod& method;
            const char* key;
        };
        for (Choice choice : {Choice{values.strF, decryption.stringMethod_, "/StrF"},
                              Choice{values.stmF, decryption.streamMethod_, "/StmF"}}) {
            // A missing /StrF or /StmF means Identity, that is, data left unencrypted.
            const std::string name = choice.name.value_or("Identity");
            choice.method = decryption.MethodForCryptFilter(name);
            if (choice.method != CryptMethod::Unsupported) continue;
            // MethodForCryptFilter gives Unsupported both for a name /CF lacks and for a filter of
            // unknown method; this search tells the two apart, since they fail with different
            // statuses.
            bool known = std::any_of(values.cryptFilters.begin(), values.cryptFilters.end(),
                                     [&](const CryptFilterValues& f) { return f.name == name; });
            if (!known) {
                return Failed(CryptStatus::Malformed,
                              std::string(choice.key) + " names /" + name + ", which /CF lacks");
            }
            return Failed(CryptStatus::UnsupportedMethod,
                          std::string(choice.key) + " /" + name + " uses an unknown method");
        }
        // Without /EFF embedded files follow the stream method. An Unsupported result does not
        // stop the file from opening; it only shows when such a stream is decrypted.
        decryption.embeddedFileMethod_ =
            values.eff ? decryption.MethodForCryptFilter(*values.eff) : decryption.streamMethod_;
        return {};
    }

    // Key lengths to try, the declared or customary one first: revision 2
    // and version 1 always use 40 bits and version 4 128, but writers are not
    // consistent, and /U tells which length is right.
    std::vector<std::size_t> KeyBitsToTry() const {
        std::vector<std::size_t> bits;
        // Skipping repeats keeps each length at its first place. Version 4 with /Length 128 and a
        // filter /Length of 16 gives 128, 40; version 2, revision 3 with /Length 64 gives 64, 40,
        // 128.
        auto add = [&bits](std::size_t b) {
            if (std::find(bits.begin(), bits.end(), b) == bits.end()) bits.push_back(b);
        };
        if (decryption.revision_ == 2 || decryption.version_ == 1) add(40);
        if (decryption.version_ == 4) add(128);
        if (values.length && *values.length % 8 == 0 && *values.length >= 40 &&
            *values.length <= 128) {
            add(static_cast<std::size_t>(*values.length));
        }
        for (const CryptFilterValues& filter : values.cryptFilters) {
            if (filter.length) {
                if (auto b = FilterKeyBits(*filter.length)) add(*b);
            }
        }
        // These two close the list whatever the file declares, so it is never empty and front() in
        // FindKeyRevision4 is valid.
        add(40);
        add(128);
        return bits;
    }

    // Derives a key for each candidate length and keeps the first one that reproduces /U, first
    // from the empty user password, then from the user password that the empty owner password
    // recovers from /O. It needs the revision, permissions and metadata flag already set, as they
    // go into the derivation.
    SecurityOpenResult FindKeyRevision4() {
        Revision4Values r4;
        r4.revision = decryption.revision_;
        r4.o = *values.o;
        r4.u = *values.u;
        r4.p = decryption.permissions_;
        r4.firstId = firstId;
        r4.encryptMetadata = decryption.encryptMetadata_;
        if (r4.o.empty() || r4.u.empty()) return Failed(CryptStatus::Malformed, "empty /O or /U");
        const std::vector<std::size_t> candidates = KeyBitsToTry();
        for (std::size_t bits : candidates) {
            // Candidates are in bits but the derivation takes bytes: 40 becomes 5, 128 becomes 16.
            crypto::SecretBytes key = FileKeyRevision4("", r4, bits / 8);
            // An empty key means the computation itself failed, so trying another length is
            // pointless; a wrong length shows only in the comparison with /U.
            if (key.empty()) return Failed(CryptStatus::CryptoFailed, "MD5 failed");
            if (!FileKeyMatchesU(key, r4)) continue;
            decryption.keyBits_ = bits;
            if (bits != candidates.front()) {
                decryption.note_ = "key length found by trial, not as declared";
            }
            decryption.fileKey_ = std::move(key);
            return {};
        }
        // A file whose owner password is empty opens with it, as in other
        // readers; its permissions still hold.
        for (std::size_t bits : candidates) {
            // /O holds the user password encrypted under the owner password. Whatever comes out is
            // only a guess until the key derived from it matches /U.
            crypto::SecretBytes user = UserPasswordFromO("", r4, bits / 8);
            if (user.empty()) return Failed(CryptStatus::CryptoFailed, "MD5 or RC4 failed");
            crypto::SecretBytes key = FileKeyRevision4(user.view(), r4, bits / 8);
            if (key.empty()) return Failed(CryptStatus::CryptoFailed, "MD5 failed");
            if (!FileKeyMatchesU(key, r4)) continue;
            decryption.keyBits_ = bits;
            decryption.note_ = "opened with the empty owner password";
            decryption.fileKey_ = std::move(key);
            return {};
        }
        // Reached only when neither empty password matched at any candidate length.
        return Failed(CryptStatus::NeedsPassword,
                      "R" + std::to_string(decryption.revision_) +
                          ": the empty user password does not match /U");
    }

    // No lengths are tried here, as the key is always 256 bits. The key is recovered first,
    // because checking /Perms needs it.
    SecurityOpenResult FindKeyRevision6() {
        if (!values.ue) return Failed(CryptStatus::Malformed, "/Encrypt lacks /UE");
        auto view = [](const std::optional<std::string>& v) { return v ? std::string_view(*v) : std::string_view(); };
        const Revision6Values r6{decryption.revision_, *values.u, *values.ue, view(values.o), view(values.oe)};
        FileKeyResult key = RecoverFileKeyRevision6("", r6);
        std::string opener;
        // Only a wrong password leads to the owner attempt; malformed values or a crypto failure
        // are reported directly. If the owner attempt fails too, the first result stays and
        // decides the message.
        if (key.status == CryptStatus::NeedsPassword && values.oe) {
            // An empty owner password opens the file too, as in other readers.
            FileKeyResult owner = RecoverFileKeyRevision6Owner("", r6);
            if (owner.status == CryptStatus::Ok) {
                key = std::move(owner);
                opener = "opened with the empty owner password";
            }
        }
        switch (key.status) {
            case CryptStatus::Ok: break;
            case CryptStatus::NeedsPassword:
                return Failed(key.status, "R" + std::to_string(decryption.revision_) +
                                              ": the empty user password does not match /U");
            case CryptStatus::Malformed:
                return Failed(key.status, "/U or /UE too short");
            default: return Failed(key.status, "SHA-2 or AES failed");
        }
        decryption.keyBits_ = 256;
        decryption.fileKey_ = std::move(key.key);
        // /Perms repeats /P under the file key, so a /P edited in the clear
        // is noticed; the narrower of the two then holds, as the author set.
        PermsCheck perms = CheckPerms(decryption.fileKey_, values.perms.value_or(""));
        // An unreadable /Perms is noted but does not refuse the file, and /P stays as read.
        if (!perms.valid) {
            decryption.note_ = "/Perms does not decrypt to its layout; /P used alone";
        } else if (perms.p != decryption.permissions_) {
            // The AND keeps only what both grant: 0xFFFFFFFC in /P and 0xFFFFF0C4 in /Perms leave
            // 0xFFFFF0C4, print alone.
            decryption.permissions_ &= perms.p;
            decryption.note_ = "/Perms disagrees with /P; both restrictions kept";
        }
        // Appended, so a remark about /Perms made just above is not lost.
        if (!opener.empty()) decryption.note_ += (decryption.note_.empty() ? "" : "; ") + opener;
        return {};
    }
};

// Identity is answered before the list is searched, so it works even for versions 1 and 2, whose
// list stays empty.
CryptMethod DocumentDecryption::MethodForCryptFilter(std::string_view name) const {
    if (name == "Identity") return CryptMethod::Identity;
    for (const auto& [filterName, method] : cryptFilters_) {
        if (filterName == name) return method;
    }
    return CryptMethod::Unsupported;
}

// The order of the tests is the precedence. A cross-reference stream is never decrypted, whatever
// else is set; a filter named by the stream itself overrides the metadata and embedded file rules;
// and metadata left in the clear is settled before the general methods apply.
CryptMethod DocumentDecryption::MethodForStream(const StreamKind& kind) const {
    if (kind.isXrefStream) return CryptMethod::Identity;
    if (kind.cryptFilterName) return MethodForCryptFilter(*kind.cryptFilterName);
    if (kind.isMetadata && !encryptMetadata_) return CryptMethod::Identity;
    if (kind.isEmbeddedFile) return embeddedFileMethod_;
    return streamMethod_;
}

CryptData DocumentDecryption::DecryptString(std::int32_t objectNumber, std::int32_t generation,
                                            std::string_view data) const {
    return DecryptObjectData(fileKey_, stringMethod_, objectNumber, generation, data);
}

// The caller passes the method in, so one obtained for another stream would give wrong bytes or
// Malformed here.
CryptData DocumentDecryption::DecryptStream(std::int32_t objectNumber, std::int32_t generation,
                                            std::string_view data, CryptMethod method) const {
    return DecryptObjectData(fileKey_, method, objectNumber, generation, data);
}

// The stored permissions are raw /P bits, so they are made effective for the revision first;
// otherwise a revision 2 file could be described by bits its revision does not define.
std::string DocumentDecryption::Describe() const {
    std::string text = "R" + std::to_string(revision_) + " V" + std::to_string(version_) + " " +
                       std::to_string(keyBits_) + "-bit key; strings " +
                       std::string(CryptMethodName(stringMethod_)) + ", streams " +
                       std::string(CryptMethodName(streamMethod_)) + "; metadata " +
                       (encryptMetadata_ ? "encrypted" : "in the clear") + "; " +
                       DescribePermissions(EffectivePermissions(permissions_, revision_));
    if (!note_.empty()) text += "; " + note_;
    return text;
}

SecurityOpenResult OpenStandardSecurity(const EncryptValues& values, std::string_view firstId) {
    // Each call builds its own opener with a blank decryption, so calls share no state.
    return SecurityOpener{values, firstId, {}}.Open();
}

}  // namespace quillet
