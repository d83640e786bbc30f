#pragma once
// Turns one raster image file into a PDF at the image's physical size: one
// page, or one page per page of a multi-page TIFF; each page shown upright
// and in the colours of the image's colour profile.
#include <string>

namespace quillet {

struct ImageConversion {
    bool ok = false;
    std::u16string errorText;  // why it failed; empty on success
    // A remark for the job's summary on success: a damaged TIFF page that
    // ended the document early, or a JPEG cut short.
    std::u16string note;
};

ImageConversion ConvertImage(const std::u16string& input, const std::u16string& output);

// The same with the converters' common interface: false and `errorText` set
// on failure, `errorText` left alone on success.
bool ImageToPdf(const std::u16string& input, const std::u16string& output,
                std::u16string& errorText);

}  // namespace quillet
