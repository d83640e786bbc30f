#include "app/win32/path_opener.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/win32/win32_path.h"

namespace quillet::win32 {
namespace {

PathOpener& Opener() {
    static PathOpener opener;
    return opener;
}

}  // namespace

bool OpenWithShell(const std::u16string& path) {
    if (Opener()) return Opener()(path);
    const HINSTANCE result = ::ShellExecuteW(nullptr, L"open", Wide(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

void SetPathOpener(PathOpener opener) { Opener() = std::move(opener); }

}  // namespace quillet::win32
