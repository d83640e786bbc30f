#pragma once
// Values the merger makes itself (catalog, outline, name and number trees,
// form and layer dictionaries), beside the reader's MakeName, MakeNumber and
// MakeReference.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "pdf/reader/pdf_object.h"

namespace quillet {

inline PdfObject MakeDictionary(std::initializer_list<std::pair<const char*, PdfObject>> entries = {}) {
    PdfObject dictionary;
    dictionary.kind = PdfObjectKind::Dictionary;
    for (const auto& [key, value] : entries) dictionary.entries.push_back(DictEntry{key, value});
    return dictionary;
}

inline PdfObject MakeArray(std::vector<PdfObject> items) {
    PdfObject array;
    array.kind = PdfObjectKind::Array;
    array.items = std::move(items);
    return array;
}

inline PdfObject MakeString(std::string bytes) {
    PdfObject value;
    value.kind = PdfObjectKind::String;
    value.text = std::move(bytes);
    return value;
}

inline PdfObject MakeBoolean(bool value) {
    PdfObject object;
    object.kind = PdfObjectKind::Boolean;
    object.boolValue = value;
    return object;
}

}  // namespace quillet
