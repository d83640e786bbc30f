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

}  // namespace quillet
