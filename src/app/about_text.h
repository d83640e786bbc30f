#pragma once
// The 关于 box of both windows: the program's name, its version (the one of
// the build) and what it does.
#include <string>

namespace quillet {

std::u16string AboutCaption();
std::u16string AboutText();

}  // namespace quillet
