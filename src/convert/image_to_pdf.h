#pragma once
// Turns one raster image file into a PDF: one page, or one page per page of
// a multi-page TIFF; each page shown upright and in the colours of the
// image's colour profile, at the image's physical size or on a sheet of the
// chosen paper (paper_size.h).
#include <string>

#include "convert/convert_result.h"
#include "convert/paper_size.h"
#include "platform/cancel_token.h"

namespace quillet {

// On success the note may name a damaged TIFF page that ended the document
// early, or a JPEG cut short. A cancel request stops a multi-page file
// between two pages, with no file left.
ConvertResult ImageToPdf(const std::u16string& input, const std::u16string& output,
                         const CancelToken& cancel = NeverCancelled(), PaperSize paper = PaperSize::Original);

}  // namespace quillet
