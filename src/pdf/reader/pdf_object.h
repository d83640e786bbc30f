#pragma once
// One PDF value, with deep-copy semantics.
//
// Arrays and dictionaries own their elements; only the data of a stream read
// from a file is a (read-only) view of that file (see stream_data.h).
// Indirect objects appear as Reference values; turning one into the
// object it names is PdfDocument's job. Dictionaries are ordered entry lists:
// duplicates are kept, and lookups take the first exact key match.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/reader/stream_data.h"

namespace quillet {

enum class PdfObjectKind : std::int32_t {
    Null = 0,
    Boolean = 1,
    Number = 2,
    Name = 3,
    String = 4,
    Array = 5,
    Dictionary = 6,
    Reference = 7,
    Stream = 8,
};

struct DictEntry;

struct PdfObject {
    PdfObjectKind kind = PdfObjectKind::Null;
    bool boolValue = false;
    double number = 0.0;
    std::string text;                 // Name bytes (no slash) or String bytes
    std::vector<PdfObject> items;     // Array elements
    std::vector<DictEntry> entries;   // Dictionary / Stream dictionary
    std::int32_t refNum = 0;
    std::int32_t refGen = 0;
    StreamData streamData;            // Stream bytes as stored (still encoded)

    PdfObject() = default;
    PdfObject(const PdfObject&) = default;
    PdfObject& operator=(const PdfObject&) = default;
    // A move leaves the source's containers empty and its kind and scalars as they were.
    PdfObject(PdfObject&& other) noexcept;
    PdfObject& operator=(PdfObject&& other) noexcept;
    ~PdfObject();

    bool Is(PdfObjectKind k) const { return kind == k; }
};

struct DictEntry {
    std::string key;
    PdfObject value;
};

// The pair (refNum, refGen) of a Reference; lookups use the number alone.
struct ObjectRef {
    std::int32_t refNum = 0;
    std::int32_t refGen = 0;
};

PdfObject MakeNull();
PdfObject MakeNumber(double value);
PdfObject MakeName(std::string_view name);
PdfObject MakeReference(std::int32_t objectNumber);

// The value of the first entry whose key equals `key` byte for byte, or null.
const PdfObject* FindEntry(const PdfObject& object, std::string_view key);
PdfObject* FindEntry(PdfObject& object, std::string_view key);

// Replaces the first entry with this key, or appends a new entry at the end.
void SetEntry(PdfObject& object, std::string_view key, const PdfObject& value);

// Truncations toward zero used wherever a Number is read as an integer. Values
// outside the target range (and NaN) saturate instead of being undefined.
std::int32_t ToInt32(double value);
std::int64_t ToInt64(double value);

}  // namespace quillet
