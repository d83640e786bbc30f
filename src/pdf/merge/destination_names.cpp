/*
 * Indexes the named destinations of an input and later copies their values. Indexing adds to the
 * lookup, the names and the source values in step, so one index stands for the same destination in
 * each. Copying goes through the source values in that order, so it has to come after indexing and
 * before the sources are cleared.
 */
#include "pdf/merge/destination_names.h"

#include "pdf/merge/document_trees.h"

namespace quillet {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void AddName(MergeUnit& unit, std::string key, std::string name, const PdfObject& value) {
    DestinationNames& names = unit.features.destinations;
    const auto index = static_cast<std::int32_t>(names.names.size());
    // A repeated key leaves before either list grows, so a new index equals the position its name
    // and value are about to get.
    if (!names.lookup.emplace(std::move(key), index).second) return;  // the first of a name counts
    names.names.push_back(std::move(name));
    unit.sources.destinations.push_back(value);
}

}  // namespace

std::string DecodeName(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // An escape needs two hex digits: A#20B gives 2 * 16 + 0 = 32, a space, while a # without
        // them is kept as it is.
        if (raw[i] == '#' && i + 2 < raw.size()) {
            const int high = HexValue(raw[i + 1]), low = HexValue(raw[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(raw[i]);
    }
    return out;
}

std::string DestinationKey(const PdfObject& nameOrString) {
    // The prefix keeps the name /A (key nA) apart from the string (A) (key sA).
    return (nameOrString.kind == PdfObjectKind::Name ? 'n' : 's') + nameOrString.text;
}

void IndexDestinationNames(MergeUnit& unit, PdfDocument& document, const PdfObject& catalog) {
    if (const PdfObject* names = FindEntry(catalog, "Names")) {
        const PdfObject& dictionary = document.DereferenceRef(*names, 1);
        if (const PdfObject* tree = FindEntry(dictionary, "Dests"))
            ForEachNameTreeEntry(document, *tree, [&](const PdfObject& key, const PdfObject& value) {
                if (key.kind == PdfObjectKind::String) AddName(unit, DestinationKey(key), key.text, value);
            });
    }
    // The key keeps the escapes as read, to match DestinationKey for a name, while the listed name
    // is decoded: A#20B is looked up as nA#20B and listed as "A B".
    if (const PdfObject* dests = FindEntry(catalog, "Dests")) {
        const PdfObject& dictionary = document.DereferenceRef(*dests, 1);
        if (dictionary.kind == PdfObjectKind::Dictionary)
            for (const DictEntry& entry : dictionary.entries)
                AddName(unit, 'n' + entry.key, DecodeName(entry.key), entry.value);
    }
}

void CopyDestinations(MergeUnit& unit, PdfDocument& document, ObjectNumberMap& map) {
    std::vector<PdfObject>& values = unit.features.destinations.values;
    values.reserve(unit.sources.destinations.size());
    for (const PdfObject& source : unit.sources.destinations) values.push_back(CopyValue(unit, document, source, map));
}

}  // namespace quillet
