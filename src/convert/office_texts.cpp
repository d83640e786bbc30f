/*
 * Builds the Chinese failure texts of the office export from one application name, which
 * `Application` picks by the file's kind; any kind other than Word reads as PowerPoint.
 */
#include "convert/office_texts.h"

namespace quillet {
namespace {

std::u16string Application(OfficeKind kind) { return kind == OfficeKind::Word ? u"Word" : u"PowerPoint"; }

}  // namespace

std::u16string OfficeNotInstalledText(OfficeKind kind) { return u"未安装 " + Application(kind); }

std::u16string OfficeCannotStartText(OfficeKind kind) { return u"无法启动 " + Application(kind); }

std::u16string OfficeExportFailedText(OfficeKind kind, ExportFailure why) {
    // The reason is appended to this base text, so a timed-out Word export reads "Word
    // 导出PDF失败（超时）" and `Plain` leaves the base as it is.
    std::u16string text = Application(kind) + u" 导出PDF失败";
    switch (why) {
        case ExportFailure::Plain: break;
        case ExportFailure::TimedOut: text += u"（超时）"; break;
        case ExportFailure::PasswordProtected: text += u"（文档有密码保护）"; break;
        case ExportFailure::Cancelled: text += u"（已取消）"; break;
        case ExportFailure::TooLarge: text += u"（文档过大）"; break;
    }
    return text;
}

}  // namespace quillet
