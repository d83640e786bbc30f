#pragma once
// The failure texts of the office export, by the application a file is for.
#include <string>

#include "convert/office_converter.h"

namespace quillet {

// "未安装 Word" / "未安装 PowerPoint"
std::u16string OfficeNotInstalledText(OfficeKind kind);
// "无法启动 Word" / "无法启动 PowerPoint"
std::u16string OfficeCannotStartText(OfficeKind kind);

// Why an export failed, when that is known: the reason follows the export
// failure text in brackets.
enum class ExportFailure { Plain, TimedOut, PasswordProtected, Cancelled, TooLarge };
// "Word 导出PDF失败" / "PowerPoint 导出PDF失败", then "（超时）",
// "（文档有密码保护）", "（已取消）" or "（文档过大）" (the export needed more
// memory than it may have).
std::u16string OfficeExportFailedText(OfficeKind kind, ExportFailure why = ExportFailure::Plain);

}  // namespace quillet
