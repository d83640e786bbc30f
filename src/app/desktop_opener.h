#pragma once
// Hands a listed file, or the folder it is in, to the desktop's default
// application (through QDesktopServices, which the tests replace with a fake
// opener). A file that is gone, or that nothing could open, is reported in a
// message box.
#include <QUrl>

#include <string>

class QWidget;

namespace quillet {

// The file:// address of a local path, with the name's bytes as they are on
// disk (a name that is not UTF-8 stays the same file).
QUrl LocalFileUrl(const std::u16string& path);

void OpenWithDesktop(QWidget* owner, const std::u16string& path);
void OpenFolder(QWidget* owner, const std::u16string& folder);
void OpenContainingFolder(QWidget* owner, const std::u16string& path);

}  // namespace quillet
