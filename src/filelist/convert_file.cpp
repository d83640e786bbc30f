/*
 * Picks the converter by the input's extension alone and passes its result and error text through.
 */
#include "filelist/convert_file.h"

#include "convert/image_to_pdf.h"
#include "convert/office_export.h"
#include "filelist/file_kind.h"

namespace quillet {

bool ConvertFile(const std::u16string& input, const std::u16string& output,
                 std::u16string& errorText) {
    switch (FileKindOf(input)) {
        case FileKind::Image:
            return ImageToPdf(input, output, errorText);
        case FileKind::Word:
            return WordToPdf(input, output, errorText);
        case FileKind::PowerPoint:
            return PowerPointToPdf(input, output, errorText);
        // A PDF is a known kind but has no converter here, so it fails with the same text as an
        // unknown one.
        case FileKind::Pdf:
        case FileKind::Unsupported:
            break;
    }
    errorText = u"不支持的文件类型";
    return false;
}

}  // namespace quillet
