#pragma once
// The one entry from the conversion worker into the converters.
#include <string>

namespace quillet {

// Converts one input (image, Word or PowerPoint file) into a PDF at `output`.
// On failure returns false and sets `errorText`; on success leaves it alone.
bool ConvertFile(const std::u16string& input, const std::u16string& output,
                 std::u16string& errorText);

}  // namespace quillet
