// The command line on Windows: arguments from the wide-character command
// line, console output through WriteConsoleW (pipes and files get UTF-8),
// and the console's control events as stop requests.
#include "platform/command_line.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <csignal>

#include "platform/utf.h"
#include "platform/win32/handle_io.h"
#include "platform/win32/win32_path.h"

namespace quillet {
namespace {

CancelToken* stopToken = nullptr;
std::atomic<int> stopSignal{0};

BOOL WINAPI OnConsoleControl(DWORD event) {
    int signal = 0;
    switch (event) {
        case CTRL_C_EVENT: signal = SIGINT; break;
        case CTRL_BREAK_EVENT: signal = SIGBREAK; break;
        case CTRL_CLOSE_EVENT: case CTRL_LOGOFF_EVENT: case CTRL_SHUTDOWN_EVENT: signal = SIGTERM; break;
        default: return FALSE;
    }
    // A second request of the same kind goes to the system, which ends the program.
    int expected = 0;
    if (!stopSignal.compare_exchange_strong(expected, signal) && expected == signal) return FALSE;
    if (stopToken) stopToken->Cancel();
    // The system ends the program once this returns from a close, logoff or
    // shutdown: the job gets a few seconds to clean up first.
    if (signal == SIGTERM) ::Sleep(4000);
    return TRUE;
}

}  // namespace

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide) return {argv, argv + argc};
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(ToUtf8(win32::FromWide(wide[i])));
    ::LocalFree(wide);
    return arguments;
}

void WriteStandardText(StandardStream stream, std::u16string_view text) {
    HANDLE handle = ::GetStdHandle(stream == StandardStream::Error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return;
    DWORD mode = 0;
    if (::GetConsoleMode(handle, &mode)) {
        std::wstring wide = win32::Wide(text);
        for (std::size_t at = 0; at < wide.size();) {
            DWORD written = 0;
            DWORD want = static_cast<DWORD>(std::min<std::size_t>(wide.size() - at, 16384));
            if (!::WriteConsoleW(handle, wide.data() + at, want, &written, nullptr) || written == 0) return;
            at += written;
        }
        return;
    }
    const std::string bytes = ToUtf8(text);
    win32::WriteAll(handle, bytes.data(), bytes.size());  // a closed pipe just ends it
}

void CancelOnStopRequests(CancelToken& token) {
    stopToken = &token;
    ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

int StopRequestExitStatus() {
    const int signal = stopSignal.load();
    return signal != 0 ? 128 + signal : 0;
}

}  // namespace quillet
