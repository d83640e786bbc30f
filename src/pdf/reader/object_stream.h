#pragma once
// The header of a decoded object stream: N pairs (object number, offset
// from First) before byte First.
#include <cstdint>
#include <string_view>

#include "pdf/reader/pdf_document.h"

namespace quillet {

// How many leading header pairs read and point inside the data; 0 when the
// data is empty, n <= 0, first <= 0 or first lies past the data.
std::int32_t CountObjectStreamPairs(std::string_view data, std::int32_t n, std::int64_t first);

// Walks the header once (at most n pairs, stopping at the first pair that
// does not read) and keeps the pairs in `stream`. Nothing is read when
// first is negative or past the data.
void ParseObjectStreamHeader(DecodedObjectStream& stream, std::int32_t n, std::int64_t first);

}  // namespace quillet
