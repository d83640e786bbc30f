#pragma once
// The texts that name the platform's own facilities. On Linux the office
// documents go through LibreOffice, and a file dialog's "all files" pattern is
// "*", because "*.*" would hide names without a dot. The Windows build names
// the office suites found there and keeps the Windows pattern.
#include <string_view>

namespace quillet {

#if defined(_WIN32)
inline constexpr std::u16string_view kHintText =
    u"支持：图片 / Word / PowerPoint / PDF；Word、PPT 转换需要本机已安装对应 Office 或 WPS 兼容组件。";
inline constexpr std::u16string_view kAllFilesPattern = u"*.*";
#else
inline constexpr std::u16string_view kHintText =
    u"支持：图片 / Word / RTF / 文本 / PowerPoint / PDF；Word、PPT 转换需要本机已安装 LibreOffice。";
inline constexpr std::u16string_view kAllFilesPattern = u"*";
#endif

}  // namespace quillet
