#pragma once
// Hands a file or folder to the shell ("open" through ShellExecuteW). Tests
// put a fake opener in its place, so that nothing is started.
#include <functional>
#include <string>

namespace quillet::win32 {

using PathOpener = std::function<bool(const std::u16string& path)>;

// False when the shell found nothing to open it with.
bool OpenWithShell(const std::u16string& path);

// Replaces the opener for the rest of the run; an empty one restores the shell.
void SetPathOpener(PathOpener opener);

}  // namespace quillet::win32
