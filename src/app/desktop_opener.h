#pragma once
// Hands a file or folder to the desktop's default application (through
// QDesktopServices, which the tests replace with a fake opener).
#include <QUrl>

#include <string>

namespace quillet {

// The file:// address of a local path, with the name's bytes as they are on
// disk (a name that is not UTF-8 stays the same file).
QUrl LocalFileUrl(const std::u16string& path);

// False when nothing could open it.
bool OpenWithDesktop(const std::u16string& path);

}  // namespace quillet
