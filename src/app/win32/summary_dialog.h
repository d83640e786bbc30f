#pragma once
// The summary box of a job (window/summary_box.h) as a modal dialog of its
// own, because a message box can neither scroll nor hold more buttons: the
// icon, the body in a read-only text area that scrolls when it is long (its
// control number is 0xFFFF, as a message box's text is), "打开文件" and
// "打开文件夹" where the summary offers them, "详细信息" when there is a
// merge log, which opens a second text area below, and "确定". Enter and Esc
// answer 确定. The dialog never grows past the work area of its monitor.
#include <windows.h>

#include "window/summary_box.h"

namespace quillet::win32 {

inline constexpr int kSummaryTextId = 0xFFFF;
inline constexpr int kOpenFileId = 1101;
inline constexpr int kOpenFolderId = 1102;
inline constexpr int kDetailsId = 1103;
inline constexpr int kDetailsTextId = 1104;
inline constexpr int kIconId = 1105;

// Shows the dialog over `owner` with the controls in `font`; returns the
// button chosen.
SummaryAnswer ShowSummaryDialog(HWND owner, HFONT font, const SummaryBox& summary);

}  // namespace quillet::win32
