/*
 * Routes one input by its file kind to the image or office converter and returns that converter's
 * result as it is; `paper` reaches only the image route, `office` only the other.
 */
#include "convert/convert_file.h"

#include "convert/image_to_pdf.h"
#include "convert/office_export.h"
#include "filelist/file_kind.h"

namespace quillet {

ConvertResult ConvertFile(const std::u16string& input, const std::u16string& output,
                          const CancelToken& cancel, OfficeConverter* office, PaperSize paper) {
    switch (FileKindOf(input)) {
        case FileKind::Image:
            return ImageToPdf(input, output, cancel, paper);
        case FileKind::Word:
            return OfficeToPdf(OfficeKind::Word, input, output, cancel, office);
        case FileKind::PowerPoint:
            return OfficeToPdf(OfficeKind::PowerPoint, input, output, cancel, office);
        // Both kinds leave the switch for the failure below, with no converter called.
        case FileKind::Pdf:
        case FileKind::Unsupported:
            break;
    }
    return ConvertResult::Failure(u"不支持的文件类型");
}

}  // namespace quillet
