/*
 * Makes COM start the fake server's executable for two program identifiers by writing registry
 * keys, and deletes those keys again. A program identifier leads to a CLSID, and the CLSID to a
 * command line that names script.txt and log.txt in the test's folder. These two files are the
 * whole link between the test and the server process: Script writes the one, Log reads the other.
 * The server reads its script once, at its start, so Script has to run before the application is
 * created.
 */
#include "fake_server_registration.h"

#include <windows.h>

#include <cstdio>
#include <stdexcept>

namespace quillet::test {
namespace {

struct Application {
    const wchar_t* programId;
    const wchar_t* clsid;
    const wchar_t* role;
};
// The CLSIDs must equal those the server passes to CoRegisterClassObject, and the last column is
// its first argument.
const Application kApplications[] = {
    {L"Word.Application", L"{6B1F3C0E-7D21-4B7A-9A51-2E470C935D11}", L"word"},
    {L"PowerPoint.Application", L"{6B1F3C0E-7D21-4B7A-9A51-2E470C935D12}", L"powerpoint"},
};

// Windows reads the current user's classes (HKCU\Software\Classes) into
// HKEY_CLASSES_ROOT; Wine 8 does not, so the classes root gets them too
// where that may be written (Wine's own prefix).
const std::pair<HKEY, const wchar_t*> kClassRoots[] = {
    {HKEY_CURRENT_USER, L"Software\\Classes\\"},
    {HKEY_CLASSES_ROOT, L""},
};

// Sets the key's default value, creating the key if needed; false when either step fails.
bool SetValue(HKEY root, const std::wstring& key, const std::wstring& value) {
    HKEY handle;
    if (::RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return false;
    // The size is in bytes and includes the terminating null, as REG_SZ data requires.
    const bool ok = ::RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    ::RegCloseKey(handle);
    return ok;
}

std::wstring ServerPath() {
    const std::string path = QUILLET_FAKE_AUTOMATION_SERVER;
    return std::wstring(path.begin(), path.end());  // a build folder's path: ASCII
}

// A file that cannot be opened reads as empty, so a log nobody has written yet is no error.
std::string ReadFile(const std::wstring& path) {
    std::string text;
    if (FILE* file = _wfopen(path.c_str(), L"rb")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
        fclose(file);
    }
    return text;
}

}  // namespace

FakeAutomationServer::FakeAutomationServer(std::wstring folder) : folder_(std::move(folder)) {
    Script("");
    const std::wstring server = ServerPath();
    for (const Application& a : kApplications) {
        // Quotes keep a path with spaces one argument; the file names are appended directly, hence
        // the folder's trailing separator.
        const std::wstring command =
            L"\"" + server + L"\" " + a.role + L" \"" + folder_ + L"script.txt\" \"" + folder_ + L"log.txt\"";
        bool registered = false;
        for (auto [root, classes] : kClassRoots) {
            // A root counts when both values were written, and one such root is enough. The |=
            // still tries the second root after the first succeeded.
            registered |= SetValue(root, classes + std::wstring(a.programId) + L"\\CLSID", a.clsid) &&
                          SetValue(root, classes + std::wstring(L"CLSID\\") + a.clsid + L"\\LocalServer32", command);
        }
        if (!registered) throw std::runtime_error("cannot register the fake automation server");
    }
}

FakeAutomationServer::~FakeAutomationServer() { Unregister(); }

// Results are ignored, so the destructor can repeat this after a test has already called it.
void FakeAutomationServer::Unregister() {
    for (const Application& a : kApplications) {
        for (auto [root, classes] : kClassRoots) {
            ::RegDeleteTreeW(root, (classes + std::wstring(a.programId)).c_str());
            ::RegDeleteTreeW(root, (classes + std::wstring(L"CLSID\\") + a.clsid).c_str());
        }
    }
}

// Servers append to the log, so it is deleted here to keep earlier runs out of the next
// comparison.
void FakeAutomationServer::Script(const std::string& rules) {
    ::DeleteFileW((folder_ + L"log.txt").c_str());
    FILE* file = _wfopen((folder_ + L"script.txt").c_str(), L"wb");
    if (!file) throw std::runtime_error("script");
    fwrite(rules.data(), 1, rules.size(), file);
    fclose(file);
}

std::string FakeAutomationServer::Log() const { return ReadFile(folder_ + L"log.txt"); }

}  // namespace quillet::test
