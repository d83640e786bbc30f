#pragma once
// Turns one raster image into a one-page PDF at the image's physical size.
#include <string>

namespace quillet {

bool ImageToPdf(const std::u16string& input, const std::u16string& output,
                std::u16string& errorText);

}  // namespace quillet
