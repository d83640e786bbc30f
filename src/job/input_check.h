#pragma once
// Every input is opened the same way before its converter reads it: at once,
// never blocking, and only when it is a regular file (after following a
// symbolic link). A FIFO, socket or device therefore fails straight away
// instead of stalling the job.
#include <string>

namespace quillet {

// True when `input` can be read. Otherwise false, with `errorText` set to the
// failure text of the input's converter followed by the reason, such as
// "无法解码图片（不是普通文件）" or "Word 导出PDF失败（无法读取文件：没有读取权限）".
// Kinds that no converter takes are not checked: they fail in ConvertFile.
bool CheckInputReadable(const std::u16string& input, std::u16string& errorText);

}  // namespace quillet
