#include "convert/image_to_pdf.h"

namespace quillet {

bool ImageToPdf(const std::u16string&, const std::u16string&, std::u16string& errorText) {
    errorText = u"图片转PDF失败";
    return false;
}

}  // namespace quillet
