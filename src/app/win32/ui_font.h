#pragma once
// The one font of every control: Microsoft YaHei UI at 15 pixels, by either
// of its names, else the stock GUI font.
#include <windows.h>

namespace quillet::win32 {

HFONT CreateUiFont();

}  // namespace quillet::win32
