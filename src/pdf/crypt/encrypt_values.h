#pragma once
// The entries of an /Encrypt dictionary as plain values, so the security
// handler needs no document: the reader fills this from the dictionary
// (references resolved, strings with their bytes, names without the slash).
// An entry that is absent, or of another kind than the one noted, stays
// empty. The output encryptor describes the merged file's dictionary the
// same way.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillet {

// One entry of /CF: a crypt filter and its dictionary.
struct CryptFilterValues {
    std::string name;                   // its key in /CF
    std::optional<std::string> method;  // /CFM, a name: None, V2, AESV2, AESV3
    std::optional<std::int64_t> length;  // /Length, a number (bits, or bytes as some writers put it)
    std::optional<std::string> authEvent;  // /AuthEvent, a name (DocOpen, EFOpen); not used to read
};

struct EncryptValues {
    std::optional<std::string> filter;     // /Filter, a name ("Standard")
    std::optional<std::string> subFilter;  // /SubFilter, a name
    std::optional<std::int64_t> v;         // /V, /R, /Length and /P: numbers, truncated
    std::optional<std::int64_t> r;
    std::optional<std::int64_t> length;
    std::optional<std::int64_t> p;
    std::optional<std::string> o;  // /O, /U, /OE, /UE and /Perms: strings
    std::optional<std::string> u;
    std::optional<std::string> oe;
    std::optional<std::string> ue;
    std::optional<std::string> perms;
    std::optional<bool> encryptMetadata;       // /EncryptMetadata, a boolean
    std::vector<CryptFilterValues> cryptFilters;  // /CF, in the dictionary's order
    std::optional<std::string> stmF;  // /StmF, /StrF and /EFF: names
    std::optional<std::string> strF;
    std::optional<std::string> eff;
};

}  // namespace quillet
