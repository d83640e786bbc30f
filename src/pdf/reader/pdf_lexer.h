#pragma once
// Reads direct PDF values out of a byte range. Lenient by design: unterminated
// strings, odd hex digit counts and junk hex digits are accepted, and so is
// the damage that real files carry (see ParseDamage). Indirect object
// headers, streams and cross-reference data are the callers' matter. Never
// reads outside [data, data + size).
#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/reader/pdf_object.h"
#include "pdf/reader/reader_limits.h"

namespace quillet {

// What a read tolerated instead of failing. Each case is damage that real
// files carry and other readers accept.
struct ParseDamage {
    std::int64_t droppedKeys = 0;        // a dictionary key with no value before ">>" or the object's end
    std::int64_t closedContainers = 0;   // an array or dictionary left open before "endobj" or the next object
    std::int64_t deepValues = 0;         // a value nested past kMaxNestingDepth, read as null
    std::int64_t recoveredLengths = 0;   // a stream whose /Length does not end at "endstream" (set by the document)

    bool Any() const { return droppedKeys || closedContainers || deepValues || recoveredLengths; }
    ParseDamage& operator+=(const ParseDamage& other) {
        droppedKeys += other.droppedKeys;
        closedContainers += other.closedContainers;
        deepValues += other.deepValues;
        recoveredLengths += other.recoveredLengths;
        return *this;
    }
};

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

    // Reads an indirect object's header "n g obj" and moves past it; false
    // (with pos wherever the read stopped) when it is not there.
    bool ReadObjectHeader(double& number, double& generation);
    // True when the bytes at pos equal `word` (nothing is consumed).
    bool LookingAt(std::string_view word) const;
    bool AtEnd() const { return pos >= size; }
    // True at "endobj" or at the header of the next indirect object
    // ("12 0 obj"): where an object that was left open ends.
    bool AtObjectEnd() const;

    const char* data;
    std::uint64_t size;
    std::uint64_t pos;
    ParseDamage damage;  // what the reads so far tolerated

private:
    bool ReadDictionaryAt(PdfObject& dict, int depth);
    bool ReadObjectAt(PdfObject& object, int depth);
    // Passes over one array or dictionary starting at pos, without building
    // it, up to its end or to where the object ends ("endobj", the next
    // object's header); false when the range ends first.
    bool SkipContainer();
    // SkipContainer, leaving `object` null and the damage counted.
    bool SkipTooDeep(PdfObject& object);
    bool ObjectEndsAt(std::uint64_t at) const;
    bool EndAtObjectEnd();

    // Set when a container was closed at the end of its object: the
    // containers around it close too.
    bool objectEnded_ = false;
};

}  // namespace quillet
