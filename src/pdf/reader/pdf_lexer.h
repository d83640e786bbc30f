#pragma once
// Reads direct PDF values out of a byte range. Lenient by design: unterminated
// strings, odd hex digit counts and junk hex digits are accepted. Indirect
// object headers, streams and cross-reference data are the callers' matter.
// Never reads outside [data, data + size).
#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/reader/pdf_object.h"

namespace quillet {

// Arrays and dictionaries nested deeper than this fail to parse, so no input
// can exhaust the stack.
inline constexpr int kMaxNestingDepth = 256;

bool IsPdfWhitespace(unsigned char c);
bool IsPdfDelimiter(unsigned char c);

class PdfLexer {
public:
    PdfLexer(const char* data, std::uint64_t size, std::uint64_t pos = 0)
        : data(data), size(size), pos(pos > size ? size : pos) {}

    void SkipWhitespace();
    bool ReadNumber(double& value);
    bool ReadName(std::string& name);
    bool ReadLiteralString(std::string& bytes);
    bool ReadHexString(std::string& bytes);
    // On failure these leave a partial value behind; callers drop it.
    bool ReadDictionary(PdfObject& dict);
    bool ReadObject(PdfObject& object);

    // True when the bytes at pos equal `word` (nothing is consumed).
    bool LookingAt(std::string_view word) const;
    bool AtEnd() const { return pos >= size; }

    const char* data;
    std::uint64_t size;
    std::uint64_t pos;

private:
    bool ReadDictionaryAt(PdfObject& dict, int depth);
    bool ReadObjectAt(PdfObject& object, int depth);
};

}  // namespace quillet
