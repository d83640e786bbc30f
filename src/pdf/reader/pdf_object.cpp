/*
 * Implements the value type's moves, its small factories, keyed access to entries and the clamped
 * conversions from double. Moves transfer the containers and then empty the source; move
 * assignment also copes with a source nested inside its target. SetEntry builds on FindEntry and
 * on that assignment, so replacing a key and looking it up agree on which duplicate counts.
 */
#include "pdf/reader/pdf_object.h"

#include <cmath>
#include <limits>

namespace quillet {

PdfObject::PdfObject(PdfObject&& other) noexcept
    : kind(other.kind),
      boolValue(other.boolValue),
      number(other.number),
      text(std::move(other.text)),
      items(std::move(other.items)),
      entries(std::move(other.entries)),
      refNum(other.refNum),
      refGen(other.refGen),
      streamData(std::move(other.streamData)) {
    // A moved-from string is valid but unspecified, so the explicit clears are what guarantee an
    // empty source.
    other.text.clear();
    other.items.clear();
    other.entries.clear();
    other.streamData.clear();
}

PdfObject& PdfObject::operator=(PdfObject&& other) noexcept {
    if (this == &other) return *this;
    kind = other.kind;
    boolValue = other.boolValue;
    number = other.number;
    refNum = other.refNum;
    refGen = other.refGen;
    // Move through temporaries: `other` may be an element of one of our own containers.
    std::string t = std::move(other.text);
    std::vector<PdfObject> i = std::move(other.items);
    std::vector<DictEntry> e = std::move(other.entries);
    StreamData s = std::move(other.streamData);
    other.text.clear();
    other.items.clear();
    other.entries.clear();
    other.streamData.clear();
    text = std::move(t);
    // From here on the old elements are destroyed, possibly `other` among them, so it must not be
    // touched again.
    items = std::move(i);
    entries = std::move(e);
    streamData = std::move(s);
    return *this;
}

PdfObject::~PdfObject() = default;

PdfObject MakeNull() { return PdfObject{}; }

PdfObject MakeNumber(double value) {
    PdfObject o;
    o.kind = PdfObjectKind::Number;
    o.number = value;
    return o;
}

PdfObject MakeName(std::string_view name) {
    PdfObject o;
    o.kind = PdfObjectKind::Name;
    o.text = std::string(name);
    return o;
}

PdfObject MakeReference(std::int32_t objectNumber) {
    PdfObject o;
    o.kind = PdfObjectKind::Reference;
    o.refNum = objectNumber;
    return o;
}

const PdfObject* FindEntry(const PdfObject& object, std::string_view key) {
    for (const DictEntry& e : object.entries)
        if (e.key == key) return &e.value;
    return nullptr;
}

PdfObject* FindEntry(PdfObject& object, std::string_view key) {
    for (DictEntry& e : object.entries)
        if (e.key == key) return &e.value;
    return nullptr;
}

void SetEntry(PdfObject& object, std::string_view key, const PdfObject& value) {
    if (PdfObject* existing = FindEntry(object, key)) {
        // The copy is made first because `value` may sit inside *existing. Later duplicates of the
        // key stay in the list, hidden from FindEntry.
        if (existing != &value) *existing = PdfObject(value);
        return;
    }
    object.entries.push_back(DictEntry{std::string(key), value});
}

std::int32_t ToInt32(double value) {
    // NaN fails both range checks below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

std::int64_t ToInt64(double value) {
    if (std::isnan(value)) return 0;
    // As a double this literal rounds to 2^63, one past the largest int64, so >= is needed to keep
    // 2^63 itself from the cast.
    if (value >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (value <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

}  // namespace quillet
