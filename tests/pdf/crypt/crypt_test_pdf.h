#pragma once
// Test helpers for the security handler: a writer of tiny PDF files, a
// reader of the few things the tests need from files qpdf wrote (classic
// cross-reference tables, no object streams: the options the tests pass),
// and qpdf's report of a file's permissions.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pdf/crypt/encrypt_values.h"

namespace quillet::test {

std::string Hex(std::string_view bytes);       // lower-case digits
std::string FromHex(std::string_view digits);  // ignores what is not a digit
std::string HexString(std::string_view bytes);  // "<...>" for PDF syntax

// A file of objects 1..n with these bodies (each "<<...>>", or a dictionary
// followed by "stream\n...\nendstream"), a classic table, and the trailer
// entries after /Size and /Root 1 0 R.
std::string WritePdf(const std::vector<std::string>& bodies, const std::string& trailerExtra);

// "<<...>>" with the entries of `values` that are set.
std::string SerializeEncryptDictionary(const EncryptValues& values);

// What the tests take out of an encrypted file qpdf wrote.
struct EncryptedFile {
    bool ok = false;          // everything below was found
    std::string why;          // what was missing otherwise
    EncryptValues values;
    std::string firstId;
    // The object holding a key (its number and generation) and that key's
    // string value, as stored (still encrypted).
    struct Found {
        std::int32_t number = 0, generation = 0;
        std::string stored;
    };
    Found secret;    // /QuilletSecret of the page
    Found content;   // the content stream (dictionary key /QuilletStream)
    Found metadata;  // the catalog's /Metadata stream
};
EncryptedFile ReadEncryptedFile(const std::string& fileBytes);

// The plain source the qpdf fixtures encrypt, and what its objects hold.
std::string PlainSourcePdf();
extern const char kSecretText[];
extern const char kContentText[];
extern const char kMetadataText[];

// qpdf --show-encryption's lines "name: allowed|not allowed", and "R", "P".
std::map<std::string, std::string> QpdfEncryptionReport(const std::string& path,
                                                        const std::string& password = "");

// A new private folder for one test's files, removed by the destructor.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    std::string Path(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

bool WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);

}  // namespace quillet::test
