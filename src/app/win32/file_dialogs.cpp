/*
 * Wrappers around the common open-file dialog and the shell's folder browser return UTF-16 paths.
 * AskForFiles lends the dialog a zeroed buffer and ChosenFiles splits the result; both folder
 * questions go through BrowseForFolder and differ in title and starting folder. The calls block
 * until the dialog closes.
 */
#include "app/win32/file_dialogs.h"

#include <commdlg.h>
#include <shlobj.h>

#include <cwchar>

#include "filelist/path_helpers.h"

namespace quillet::win32 {
namespace {

// In characters, shared by the folder and all chosen names; a selection that does not fit makes
// the dialog fail, and AskForFiles then returns nothing.
constexpr std::size_t kFileBufferLength = 65536;

constexpr const wchar_t* kFilterPairs[][2] = {
    {L"支持的文件", L"*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.tif;*.tiff;*.doc;*.docx;*.rtf;*.txt;*.ppt;*.pptx;*.pdf"},
    {L"图片文件", L"*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.tif;*.tiff"},
    {L"Word文件", L"*.doc;*.docx;*.rtf;*.txt"},
    {L"PPT文件", L"*.ppt;*.pptx"},
    {L"PDF文件", L"*.pdf"},
    {L"所有文件", L"*.*"},
};

// wchar_t is 16 bits wide on Windows, so the units can be taken over unchanged.
std::u16string Text(const wchar_t* text, std::size_t length) {
    return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}

}  // namespace

const std::wstring& OpenFileFilter() {
    // Built once and kept for the run, so the pointer given to the dialog stays valid.
    static const std::wstring filter = [] {
        std::wstring text;
        for (const auto& pair : kFilterPairs) {
            text += pair[0];
            text.push_back(L'\0');
            text += pair[1];
            text.push_back(L'\0');
        }
        text.push_back(L'\0');
        return text;
    }();
    return filter;
}

std::vector<std::u16string> ChosenFiles(const std::wstring& buffer, WORD fileOffset) {
    const wchar_t* text = buffer.c_str();
    const std::size_t first = std::wcslen(text);
    if (first == 0) return {};
    // The offset points at the first file name. For C:\A\b.txt it is 5 and a backslash stands
    // before it, so the text is one path; with several files a zero stands there.
    if (fileOffset == 0 || fileOffset > buffer.size() || text[fileOffset - 1] != L'\0')
        return {Text(text, first)};
    const std::u16string folder = Text(text, first);
    std::vector<std::u16string> paths;
    // With C:\A, b.txt and c.txt, each ended by a zero, the names start at 5 and 11; the empty
    // name at 17 ends the loop.
    for (std::size_t at = first + 1; at < buffer.size() && text[at] != L'\0';) {
        const std::size_t length = std::wcslen(text + at);
        paths.push_back(PathJoin(folder, Text(text + at, length)));
        at += length + 1;
    }
    return paths;
}

std::vector<std::u16string> AskForFiles(HWND owner) {
    std::wstring buffer(kFileBufferLength, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = OpenFileFilter().c_str();
    // Counted from 1: the first pair, all supported files.
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.lpstrTitle = L"选择要转换的文件";
    dialog.Flags = OFN_ENABLESIZING | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY;
    if (!::GetOpenFileNameW(&dialog)) return {};
    return ChosenFiles(buffer, dialog.nFileOffset);
}

namespace {

// Opens the browser at the folder passed as its user value.
int CALLBACK StartAt(HWND browser, UINT message, LPARAM, LPARAM start) {
    if (message == BFFM_INITIALIZED && start) ::SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, start);
    return 0;
}

std::optional<std::u16string> BrowseForFolder(HWND owner, const wchar_t* title, const std::u16string& start) {
    // Must outlive the browser call, since StartAt receives only a pointer to its text.
    const std::wstring startAt(start.begin(), start.end());
    BROWSEINFOW browse{};
    browse.hwndOwner = owner;
    browse.lpszTitle = title;
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
    if (!start.empty()) {
        browse.lpfn = &StartAt;
        browse.lParam = reinterpret_cast<LPARAM>(startAt.c_str());
    }
    PIDLIST_ABSOLUTE item = ::SHBrowseForFolderW(&browse);
    if (!item) return std::nullopt;
    // Zeroed, so an item without a file-system path gives an empty string, while a cancelled
    // browser gives none.
    wchar_t path[MAX_PATH] = {};
    ::SHGetPathFromIDListW(item, path);
    ::CoTaskMemFree(item);
    return Text(path, std::wcslen(path));
}

}  // namespace

std::optional<std::u16string> AskForFolder(HWND owner) {
    return BrowseForFolder(owner, L"选择文件夹（只取其中可转换的文件）", {});
}

std::optional<std::u16string> AskForOutputFolder(HWND owner, const std::u16string& start) {
    return BrowseForFolder(owner, L"选择输出文件夹", start);
}

}  // namespace quillet::win32
