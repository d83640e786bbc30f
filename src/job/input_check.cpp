/*
 * Opens an input before its conversion and, when that fails, combines the failure text for its
 * file kind with the reason the open reported.
 */
#include "job/input_check.h"

#include "filelist/file_kind.h"
#include "platform/files.h"

namespace quillet {
namespace {

// The text each converter fails with when it cannot use its input.
const char16_t* RouteFailureText(FileKind kind) {
    switch (kind) {
    case FileKind::Image: return u"无法解码图片";
    case FileKind::Word: return u"Word 导出PDF失败";
    case FileKind::PowerPoint: return u"PowerPoint 导出PDF失败";
    case FileKind::Pdf:
    case FileKind::Unsupported: break;
    }
    return nullptr;
}

}  // namespace

bool CheckInputReadable(const std::u16string& input, std::u16string& errorText) {
    const char16_t* failure = RouteFailureText(FileKindOf(input));
    // A null text stands for a PDF or an unsupported kind, which passes unopened with errorText
    // left untouched.
    if (!failure) return true;
    InputFile file = InputFile::Open(input);
    if (file.IsOpen()) return true;
    errorText = WithFileProblem(failure, file.Problem());
    return false;
}

}  // namespace quillet
