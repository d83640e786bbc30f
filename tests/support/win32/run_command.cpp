// RunCommand for the Windows build of the tests. On Windows the program is
// started with CreateProcessW and found on PATH. Under Wine the oracles
// (qpdf, pdftoppm, …) are the host's own programs; Wine starts a host
// program without a process handle or redirected output, so a small shell
// script runs it with its output and exit status going to files, which this
// side waits for. Every argument that is a Windows path is handed over as
// the host path Wine maps it to.
#include "run_command.h"

#include <windows.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "platform/utf.h"

namespace quillet::test {
namespace {

using UnixFileName = char*(CDECL*)(const wchar_t*);

UnixFileName WineUnixFileName() {
    HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    return kernel ? reinterpret_cast<UnixFileName>(
                        reinterpret_cast<void*>(::GetProcAddress(kernel, "wine_get_unix_file_name")))
                  : nullptr;
}

bool IsWindowsPath(const std::string& text) {
    return text.size() >= 3 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':' &&
           (text[2] == '\\' || text[2] == '/');
}

// A path argument of qpdf's form "--option=PATH" keeps its option.
std::string HostArgument(const std::string& argument, UnixFileName toUnix) {
    std::size_t equals = argument.rfind('=');
    std::string head = argument.substr(0, equals == std::string::npos ? 0 : equals + 1);
    std::string tail = argument.substr(head.size());
    if (!IsWindowsPath(tail)) return argument;
    std::wstring wide;
    for (char16_t c : FromUtf8(tail)) wide.push_back(static_cast<wchar_t>(c));
    char* unix = toUnix(wide.c_str());
    if (!unix) return argument;
    std::string converted = head + unix;
    ::HeapFree(::GetProcessHeap(), 0, unix);
    return converted;
}

// One argument quoted for the command line as CommandLineToArgvW splits it.
std::wstring Quoted(const std::string& argument) {
    std::wstring wide;
    for (char16_t c : FromUtf8(argument)) wide.push_back(static_cast<wchar_t>(c));
    if (!wide.empty() && wide.find_first_of(L" \t\"") == std::wstring::npos) return wide;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : wide) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, L'\\');
    out.push_back(L'"');
    return out;
}

// A word for the host's shell, in single quotes.
std::string ShellQuoted(const std::string& word) {
    std::string out = "'";
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string HostPath(const std::u16string& path, UnixFileName toUnix) {
    std::wstring wide(path.begin(), path.end());
    char* unix = toUnix(wide.c_str());
    if (!unix) return {};
    std::string converted = unix;
    ::HeapFree(::GetProcessHeap(), 0, unix);
    return converted;
}

// Runs the host program `argv` under Wine through the host's shell.
CommandResult RunOnHost(const std::vector<std::string>& argv, UnixFileName toUnix) {
    CommandResult result;
    std::u16string folder = MakePrivateFolder(TempFolderPath(), u"quillet-run-");
    if (folder.empty()) return result;
    const std::string hostFolder = HostPath(folder, toUnix);
    std::string script = "cd / || exit 127\n";
    for (const std::string& argument : argv) script += ShellQuoted(HostArgument(argument, toUnix)) + " ";
    script += "> " + ShellQuoted(hostFolder + "/out") + "\n";
    script += "echo $? > " + ShellQuoted(hostFolder + "/status.part") + "\n";
    script += "mv " + ShellQuoted(hostFolder + "/status.part") + " " + ShellQuoted(hostFolder + "/status") + "\n";
    const char* hostPath = std::getenv("QUILLET_HOST_PATH");
    if (hostPath && *hostPath) script = "PATH=" + ShellQuoted(hostPath) + "\n" + script;
    if (WriteNewFile(folder + u"run.sh", script)) {
        std::wstring commandLine = L"/bin/sh " + Quoted(hostFolder + "/run.sh");
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                             &process)) {
            if (process.hThread) ::CloseHandle(process.hThread);
            if (process.hProcess) ::CloseHandle(process.hProcess);
            // The oracles finish in seconds; ten minutes is a hung program.
            for (int waited = 0; waited < 60000 && GetEntryType(folder + u"status") != EntryType::File; ++waited)
                ::Sleep(10);
            std::string status;
            if (ReadWholeFile(folder + u"status", status) == ReadStatus::Ok) {
                result.exitCode = std::atoi(status.c_str());
                ReadWholeFile(folder + u"out", result.out);
                if (result.exitCode == 127) result.exitCode = -1;  // the shell found no such program
            }
        }
    }
    RemoveTree(folder);
    return result;
}

}  // namespace

CommandResult RunCommand(const std::vector<std::string>& argv) {
    CommandResult result;
    if (argv.empty()) return result;
    if (UnixFileName toUnix = WineUnixFileName()) return RunOnHost(argv, toUnix);
    std::wstring commandLine;
    for (const std::string& argument : argv) commandLine += (commandLine.empty() ? L"" : L" ") + Quoted(argument);

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return result;
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    bool started = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                    &startup, &process) != 0;
    ::CloseHandle(writeEnd);
    if (!started) {
        ::CloseHandle(readEnd);
        return result;
    }
    char buffer[65536];
    DWORD got = 0;
    while (::ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) result.out.append(buffer, got);
    ::CloseHandle(readEnd);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0;
    if (::GetExitCodeProcess(process.hProcess, &exitCode)) result.exitCode = static_cast<int>(exitCode);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return result;
}

bool HaveProgram(const std::string& program) {
    if (WineUnixFileName()) return RunCommand({"sh", "-c", "command -v \"$0\" >/dev/null 2>&1", program}).exitCode == 0;
    wchar_t found[MAX_PATH];
    std::wstring name;
    for (char16_t c : FromUtf8(program)) name.push_back(static_cast<wchar_t>(c));
    return ::SearchPathW(nullptr, name.c_str(), L".exe", MAX_PATH, found, nullptr) != 0;
}

}  // namespace quillet::test
