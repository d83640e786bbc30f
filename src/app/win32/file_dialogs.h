#pragma once
// The two add dialogs: the common open-file dialog with several files at
// once, and the shell's folder browser; the browser also picks the output
// folder.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace quillet::win32 {

// The filter of the open-file dialog: description and pattern pairs, each
// text ended by a zero, the whole ended by a second zero.
const std::wstring& OpenFileFilter();

// The paths in the open-file dialog's result: the whole text when one file
// was chosen (`fileOffset` 0 or no zero just before it), else the folder
// followed by zero-terminated names up to an empty one, each joined to it.
std::vector<std::u16string> ChosenFiles(const std::wstring& buffer, WORD fileOffset);

// The chosen files; empty when the dialog was cancelled or failed.
std::vector<std::u16string> AskForFiles(HWND owner);

// The chosen folder; none when the browser was cancelled.
std::optional<std::u16string> AskForFolder(HWND owner);

// The output folder, the browser opened at `start` (empty: its own choice);
// none when it was cancelled.
std::optional<std::u16string> AskForOutputFolder(HWND owner, const std::u16string& start);

}  // namespace quillet::win32
