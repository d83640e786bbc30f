// The settings file "Quillet.ini" of the Windows build, in "D:\OrvelData"
// when drive D: is usable, else "C:\OrvelData", read and written through
// the profile functions (GetPrivateProfileIntW, GetPrivateProfileStringW,
// WritePrivateProfileStringW). Results of the writes are not examined.
//
// A file the profile functions create themselves is in the ANSI code page,
// which loses every character of a path or merge name outside it. So before
// the first save the file is made empty with a UTF-16 byte-order mark, and
// the profile functions keep the whole Unicode range in it from then on.
#include <windows.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "window/settings_file.h"
#include "platform/win32/win32_path.h"

namespace quillet {
namespace {

constexpr wchar_t kWindow[] = L"Window";
constexpr wchar_t kOptions[] = L"Options";
constexpr wchar_t kFiles[] = L"Files";
constexpr DWORD kPathBuffer = 1024;

template <typename Option>
std::wstring OptionKey(const Option& option) {
    return win32::Wide(option.settingsKey);
}

std::wstring FileKey(int n) {
    wchar_t key[32];
    ::wsprintfW(key, L"File%d", n);
    return key;
}

int ReadInt(const wchar_t* section, const wchar_t* key, const std::wstring& file) {
    return static_cast<int>(::GetPrivateProfileIntW(section, key, 0, file.c_str()));
}

std::u16string ReadText(const wchar_t* section, const wchar_t* key, const wchar_t* fallback, DWORD buffer,
                        const std::wstring& file) {
    std::wstring text(buffer, L'\0');
    DWORD length = ::GetPrivateProfileStringW(section, key, fallback, text.data(), buffer, file.c_str());
    text.resize(length);
    return win32::FromWide(text);
}

void WriteText(const wchar_t* section, const wchar_t* key, const std::u16string& value, const std::wstring& file) {
    ::WritePrivateProfileStringW(section, key, win32::Wide(value).c_str(), file.c_str());
}

void WriteInt(const wchar_t* section, const wchar_t* key, int value, const std::wstring& file) {
    wchar_t text[16];
    ::wsprintfW(text, L"%d", value);
    ::WritePrivateProfileStringW(section, key, text, file.c_str());
}

// "File%d" with n >= 1 written without leading zeros; 0 for any other key.
long FileKeyNumber(std::wstring_view key) {
    if (key.size() < 5 || key.size() > 14 || key.substr(0, 4) != L"File" || key[4] == L'0') return 0;
    long n = 0;
    for (wchar_t c : key.substr(4)) {
        if (c < L'0' || c > L'9') return 0;
        n = n * 10 + (c - L'0');
    }
    return n;
}

// The key names of `section`, as GetPrivateProfileStringW lists them.
std::vector<std::wstring> KeysOf(const wchar_t* section, const std::wstring& file) {
    for (DWORD size = 4096; size <= (DWORD{1} << 26); size *= 4) {
        std::wstring names(size, L'\0');
        DWORD length = ::GetPrivateProfileStringW(section, nullptr, L"", names.data(), size, file.c_str());
        if (length + 2 >= size) continue;  // cut short: try a larger buffer
        std::vector<std::wstring> keys;
        for (std::size_t at = 0; at < length;) {
            std::wstring key(names.c_str() + at);
            at += key.size() + 1;
            if (!key.empty()) keys.push_back(std::move(key));
        }
        return keys;
    }
    return {};
}

bool IsExistingFolder(const std::wstring& path) {
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

bool EnsureFolder(const std::u16string& path) {
    if (path.empty()) return false;
    const std::wstring native = win32::FileApiPath(path);
    if (IsExistingFolder(native)) return true;
    // The parent first; a separator at position 2 or before belongs to the
    // drive root, which is never created.
    std::size_t separator = path.find_last_of(u"\\/");
    if (separator != std::u16string::npos && separator > 2) EnsureFolder(path.substr(0, separator));
    if (::CreateDirectoryW(native.c_str(), nullptr)) return true;
    return ::GetLastError() == ERROR_ALREADY_EXISTS;
}

std::u16string SettingsFilePath() {
    static std::once_flag once;
    static std::u16string path;
    std::call_once(once, [] {
        std::u16string chosen;
        for (const char16_t* candidate : {u"D:\\OrvelData", u"C:\\OrvelData"}) {
            const std::u16string folder = candidate;
            const std::wstring root = win32::Wide(folder.substr(0, 2)) + L"\\";
            if (::GetDriveTypeW(root.c_str()) < DRIVE_REMOVABLE) continue;  // unknown, or no root
            if (EnsureFolder(folder)) {
                chosen = folder;
                break;
            }
        }
        if (chosen.empty()) {
            chosen = u"C:\\OrvelData";
            EnsureFolder(chosen);
        }
        path = chosen + u"\\Quillet.ini";
    });
    return path;
}

AppSettings LoadSettings() { return LoadSettingsFrom(SettingsFilePath()); }

void SaveSettings(const SettingsSnapshot& state) { SaveSettingsTo(SettingsFilePath(), state); }

AppSettings LoadSettingsFrom(const std::u16string& path) {
    AppSettings result;
    const std::wstring file = win32::Wide(path);
    if (::GetFileAttributesW(win32::FileApiPath(path).c_str()) == INVALID_FILE_ATTRIBUTES) return result;

    result.valid = ReadInt(kWindow, L"Valid", file) != 0;
    result.left = ReadInt(kWindow, L"Left", file);
    result.top = ReadInt(kWindow, L"Top", file);
    for (const FlagOption& option : kFlagOptions)
        result.options.*option.value = ReadInt(kOptions, OptionKey(option).c_str(), file) != 0;
    result.alwaysOnTop = ReadInt(kOptions, L"AlwaysOnTop", file) != 0;
    for (const TextOption& option : kTextOptions) {
        // One code unit more than kept, so that the cut is ours.
        std::u16string value = ReadText(kOptions, OptionKey(option).c_str(), win32::Wide(option.fallback).c_str(),
                                        static_cast<DWORD>(option.maxLength + 2), file);
        value = LimitText(std::move(value), option.maxLength);
        result.options.*option.value = value.empty() ? std::u16string(option.fallback) : value;
    }
    for (const ChoiceOption& option : kChoiceOptions) {
        const std::u16string word = ReadText(kOptions, OptionKey(option).c_str(), L"", 32, file);
        result.options.*option.value = ChoiceNamed(option, word).value_or(option.choices.front().value);
    }
    for (const FolderOption& option : kFolderOptions) {
        // One code unit more than kept, so that a longer folder is told apart.
        std::u16string folder = ReadText(kOptions, OptionKey(option).c_str(), L"",
                                         static_cast<DWORD>(option.maxLength + 2), file);
        if (folder.size() <= option.maxLength) result.options.*option.value = std::move(folder);
    }

    const int count = std::clamp(ReadInt(kFiles, L"Count", file), 0, kMaxSavedFiles);
    for (int n = 1; n <= count; ++n) {
        std::u16string entry = ReadText(kFiles, FileKey(n).c_str(), L"", kPathBuffer, file);
        if (entry.empty()) continue;
        DWORD attributes = ::GetFileAttributesW(win32::FileApiPath(entry).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        result.files.push_back(std::move(entry));
    }
    return result;
}

void SaveSettingsTo(const std::u16string& path, const SettingsSnapshot& state) {
    const std::wstring file = win32::Wide(path);
    HANDLE created = ::CreateFileW(win32::FileApiPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        ::WriteFile(created, "\xFF\xFE", 2, &written, nullptr);
        ::CloseHandle(created);
    }
    if (state.rectValid) {
        ::WritePrivateProfileStringW(kWindow, L"Valid", L"1", file.c_str());
        WriteInt(kWindow, L"Left", state.left, file);
        WriteInt(kWindow, L"Top", state.top, file);
    }
    const JobOptions options = LimitedOptions(state.options);
    for (const FlagOption& option : kFlagOptions)
        ::WritePrivateProfileStringW(kOptions, OptionKey(option).c_str(), options.*option.value ? L"1" : L"0",
                                     file.c_str());
    ::WritePrivateProfileStringW(kOptions, L"AlwaysOnTop", state.alwaysOnTop ? L"1" : L"0", file.c_str());
    for (const TextOption& option : kTextOptions)
        WriteText(kOptions, OptionKey(option).c_str(), options.*option.value, file);
    for (const ChoiceOption& option : kChoiceOptions)
        WriteText(kOptions, OptionKey(option).c_str(), ChoiceWord(option, options.*option.value), file);
    for (const FolderOption& option : kFolderOptions)
        WriteText(kOptions, OptionKey(option).c_str(), options.*option.value, file);

    const int count = static_cast<int>(std::min<std::size_t>(state.files.size(), kMaxSavedFiles));
    WriteInt(kFiles, L"Count", count, file);
    for (int n = 1; n <= count; ++n) WriteText(kFiles, FileKey(n).c_str(), state.files[n - 1], file);
    // Entries beyond the new count go, whatever the old count said, so no
    // stale path remains and an absurd old count costs nothing.
    for (const std::wstring& key : KeysOf(kFiles, file))
        if (FileKeyNumber(key) > count) ::WritePrivateProfileStringW(kFiles, key.c_str(), nullptr, file.c_str());
}

}  // namespace quillet
