#pragma once
// Whether the program runs elevated (as administrator). An elevated window
// receives no drops from the shell, which runs at a lower integrity level.
namespace quillet::win32 {

// False also when the process token cannot be asked.
bool ProcessIsElevated();

inline constexpr char16_t kElevationNotice[] =
    u"注意：本程序以管理员身份运行，Windows 会拦截从资源管理器拖入的文件，请用“添加文件/添加文件夹”按钮。";

}  // namespace quillet::win32
