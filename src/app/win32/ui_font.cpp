/*
 * Tries two face names in turn and settles for a stock font when neither yields a handle.
 */
#include "app/win32/ui_font.h"

#include <cwchar>

namespace quillet::win32 {
namespace {

HFONT FontOfFace(const wchar_t* face) {
    LOGFONTW font{};
    font.lfHeight = -15;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = CLEARTYPE_QUALITY;
    // The last element stays zero from the initialisation, so even a cut name is terminated.
    std::wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    return ::CreateFontIndirectW(&font);
}

}  // namespace

HFONT CreateUiFont() {
    if (HFONT font = FontOfFace(L"Microsoft YaHei UI")) return font;
    if (HFONT font = FontOfFace(L"微软雅黑")) return font;
    return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

}  // namespace quillet::win32
