#include "pdf/merge/unit_features.h"

#include "pdf/merge/destination_names.h"

namespace quillet {

std::int32_t DestinationNames::Find(const PdfObject& value) const {
    if (lookup.empty()) return -1;
    auto find = [this](const std::string& key) {
        auto it = lookup.find(key);
        return it == lookup.end() ? -1 : it->second;
    };
    // A viewer looks a name up among the dictionary's names and a string in
    // the tree, and many take either from both.
    if (value.kind == PdfObjectKind::Name) {
        std::int32_t index = find(DestinationKey(value));
        return index >= 0 ? index : find('s' + DecodeName(value.text));
    }
    if (value.kind == PdfObjectKind::String) {
        std::int32_t index = find(DestinationKey(value));
        return index >= 0 ? index : find('n' + value.text);
    }
    return -1;
}

namespace {

// A value and what it holds, roughly.
std::size_t ValueBytes(const PdfObject& value) {
    std::size_t bytes = sizeof(PdfObject) + value.text.size();
    for (const PdfObject& item : value.items) bytes += ValueBytes(item);
    for (const DictEntry& entry : value.entries) bytes += entry.key.size() + ValueBytes(entry.value);
    return bytes;
}

}  // namespace

std::size_t UnitFeatures::ApproximateBytes() const {
    std::size_t bytes = 0;
    for (const OutlineEntry& entry : outline)
        bytes += sizeof(OutlineEntry) + ValueBytes(entry.title) + ValueBytes(entry.destination) +
                 ValueBytes(entry.action);
    for (const PdfObject& value : destinations.values) bytes += ValueBytes(value);
    for (const std::string& name : destinations.names) bytes += 2 * (sizeof(std::string) + name.size());
    bytes += form.fields.size() * (sizeof(TopField) + sizeof(PdfObject));
    return bytes;
}

}  // namespace quillet
