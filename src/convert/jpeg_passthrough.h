#pragma once
// Embedding a JPEG file unchanged as a /DCTDecode image.
#include <string>
#include <string_view>

#include "convert/single_image_pdf.h"
#include "platform/image/jpeg_frame.h"

namespace quillet {

// Writes a JPEG file unchanged as the image of a new single-image PDF at
// `output`, provided its frame is embeddable and states exactly the decoded
// `page.width` x `page.height`. `bytes` is the whole file, or, when
// `page.file` brings the file, at least its segments up to the first scan.
// `page` also brings the page size, the orientation and the colour profile;
// the function fills in the encoding and components. A profile whose colours
// are not the frame's is left out.
struct JpegPassthrough {
    bool embeddable = false;  // false: nothing was written, decode the image instead
    ImagePdfWrite write;      // for an embeddable frame: whether the file was written
};
JpegPassthrough TryJpegPassthrough(std::string_view bytes, SingleImage page, const std::u16string& output);

}  // namespace quillet
