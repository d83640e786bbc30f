#pragma once
// zlib inflation of whole streams held in memory, with an output cap.
#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/reader/pdf_object.h"

namespace quillet {

// True when "Filter" is the name FlateDecode or an array that lists it anywhere.
bool HasFlateFilter(const PdfObject& stream);

// Inflates one complete zlib stream (header, data, checksum). Succeeds when
// the whole output fits in `limit` bytes; trailing input after the stream's
// end is ignored. `produced` counts the bytes written, also on failure.
// The output grows with what is actually decoded, never to `limit` up front.
bool InflateZlib(std::string_view input, std::uint64_t limit, std::string& output,
                 std::uint64_t& produced);

}  // namespace quillet
