// quillet.exe as a user meets it, driven from outside its process: found by
// its title, its controls checked, convert pressed on the list (two
// PDFs and a PNG) restored from a settings file written beforehand, the
// merged file waited for, and the settings written when it closes. Also its
// resources: the icon group, the manifest and, with quillet-cli.exe's, the
// version resource.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "window/settings_file.h"
#include "app/win32/elevation.h"
#include "filelist/path_helpers.h"
#include "job/job_fixtures.h"
#include "platform/files.h"
#include "platform/utf.h"
#include "run_command.h"
#include "window_probe.h"

using namespace quillet;
using namespace quillet::test;

namespace {

// The L literal in front makes the joined literal wide, so the path from the build can go straight
// to the W functions.
const wchar_t* const kQuilletExe = L"" QUILLET_EXE;
const wchar_t* const kQuilletCliExe = L"" QUILLET_CLI_EXE;

// A failed ASSERT leaves this helper but not the test that called it; the failure is recorded and
// the test runs on with the key unwritten.
void WriteKey(const std::u16string& file, const wchar_t* section, const wchar_t* key, const std::u16string& value) {
    ASSERT_TRUE(::WritePrivateProfileStringW(section, key, W(value).c_str(), W(file).c_str()));
}

// The default marks a key that is absent, which an empty string could not: a key present without a
// value reads as empty. Values are cut at 1023 characters, the buffer less its terminator.
std::u16string ReadKey(const std::u16string& file, const wchar_t* section, const wchar_t* key) {
    wchar_t buffer[1024] = {};
    ::GetPrivateProfileStringW(section, key, L"<none>", buffer, 1024, W(file).c_str());
    return U16(buffer);
}

struct ExpectedControl {
    int id;
    const char16_t* className;
    std::u16string text;
    // Edges in the main window's client coordinates, as PlaceInParent gives them, not a width and
    // height. A bottom of 0 leaves the height to the font and merely caps it at 30 pixels.
    RECT place;
    DWORD style;  // bits that must be set besides WS_CHILD | WS_VISIBLE
    // Compared with the control's WS_EX_CLIENTEDGE bit alone, so 0 here claims that the sunken
    // edge is absent, whereas a 0 in `style` claims nothing.
    DWORD exStyle;
    // Kept apart from `style` because button types are numbers in the low bits, not flags:
    // BS_PUSHBUTTON is 0, so a test for set bits would pass for a button of any type. -1 skips the
    // check.
    int buttonType = -1;  // BS_PUSHBUTTON or BS_AUTOCHECKBOX for the buttons
};

class QuilletExeTest : public ::testing::Test {
protected:
    // GoogleTest calls TearDown even after a skip or a failed assertion here, so `folder` still
    // being empty is what tells TearDown that `ini` was never set.
    void SetUp() override {
        if (NoDisplay()) GTEST_SKIP() << kNoDisplay;
        folder = MakePrivateFolder(TempFolderPath(), u"quillet-exe-test-");
        ASSERT_FALSE(folder.empty());
        ini = SettingsFilePath();
        // Settings left by an earlier run would otherwise be restored into the window under test.
        RemoveFile(ini);
    }

    void TearDown() override {
        // The handle is null when Start was not called or could not create the process. A wait of
        // 0 ms asks whether the program still runs, as it does when an assertion ended the test
        // before the close; it is then ended by force so that it does not outlive the test.
        if (process.hProcess) {
            if (::WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) ::TerminateProcess(process.hProcess, 9);
            ::CloseHandle(process.hProcess);
            ::CloseHandle(process.hThread);
        }
        if (folder.empty()) return;
        RemoveFile(ini);
        RemoveTree(folder);
    }

    // Starts quillet.exe and waits for its window, found by class and title.
    HWND Start() {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        // CreateProcessW may write into its command line, so it gets a modifiable string and not a
        // literal. The program itself comes from kQuilletExe; this text just supplies its argv[0].
        std::wstring commandLine = L"quillet.exe";
        // Call Start once per test: `process` holds one pair of handles, and a second call would
        // overwrite them before TearDown could close them.
        if (!::CreateProcessW(kQuilletExe, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                              &process))
            return nullptr;
        HWND window = nullptr;
        WaitFor(
            [&] {
                // Passing the last find back in continues the search behind it. That way a window
                // of the same class and title from another running copy is stepped over, where a
                // plain FindWindowW might return that one each time.
                for (HWND found = nullptr;
                     (found = ::FindWindowExW(nullptr, found, L"OrvelQuilletWnd", L"Orvel PDF工具")) != nullptr;) {
                    DWORD owner = 0;
                    ::GetWindowThreadProcessId(found, &owner);
                    // A window that exists but is not shown yet does not count, so the polling
                    // goes on until the program has made it visible.
                    if (owner == process.dwProcessId && ::IsWindowVisible(found)) window = found;
                }
                return window != nullptr;
            },
            std::chrono::seconds(60));
        // Still null when 60 seconds pass without a match; the caller has to check.
        return window;
    }

    std::u16string folder;
    std::u16string ini;
    // Zeroed at the start, which lets TearDown tell whether a process was created.
    PROCESS_INFORMATION process{};
};

}  // namespace

// One run from start to exit, whose numbers hang together: four files are listed in the settings,
// one of them does not exist, so three are restored, merged into 2 + 1 + 1 = 4 pages, and saved
// again as a list of three.
TEST_F(QuilletExeTest, RestoredListConvertedAndSettingsSavedOnClose) {
    // A PDF, an image through the image writer, and another PDF.
    const std::u16string first = folder + u"第一章.pdf", picture = folder + u"插图.png", second = folder + u"第二章.pdf";
    ASSERT_TRUE(WriteNewFile(first, MinimalPdf(2)));
    ASSERT_TRUE(WriteNewFile(picture, TinyPng()));
    ASSERT_TRUE(WriteNewFile(second, MinimalPdf(1)));
    // A file that starts as UTF-16 stays so under the profile functions,
    // which keeps the Chinese names.
    ASSERT_TRUE(WriteNewFile(ini, "\xFF\xFE"));
    WriteKey(ini, L"Window", L"Valid", u"1");
    WriteKey(ini, L"Window", L"Left", u"60");
    WriteKey(ini, L"Window", L"Top", u"40");
    WriteKey(ini, L"Options", L"MergePdf", u"1");
    WriteKey(ini, L"Options", L"MergeName", u"冒烟测试");
    WriteKey(ini, L"Files", L"Count", u"4");
    WriteKey(ini, L"Files", L"File1", first);
    // Never created on disk, so the restore has to drop it. It sits in the middle to show that the
    // entries after it are still read.
    WriteKey(ini, L"Files", L"File2", folder + u"已删除.pdf");
    WriteKey(ini, L"Files", L"File3", picture);
    WriteKey(ini, L"Files", L"File4", second);

    HWND window = Start();
    ASSERT_NE(window, nullptr) << "no window titled Orvel PDF工具";
    // Start-up is over once the program waits for input.
    ::WaitForInputIdle(process.hProcess, 30000);
    const LONG style = ::GetWindowLongW(window, GWL_STYLE);
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME),
              WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME);
    RECT client{}, outer{};
    ::GetClientRect(window, &client);
    ::GetWindowRect(window, &outer);
    // A client rectangle starts at 0,0, so right and bottom are its width and height. The outer
    // rectangle is in screen coordinates, which is why its corner can be compared with the saved
    // Left and Top.
    EXPECT_EQ(client.right, 780);
    EXPECT_EQ(client.bottom, 612);
    EXPECT_EQ(outer.left, 60);
    EXPECT_EQ(outer.top, 40);

    const DWORD tab = WS_TABSTOP;
    const int push = BS_PUSHBUTTON, check = BS_AUTOCHECKBOX;
    // A list box shows and hides its scroll bars (and their style bits) as
    // its rows need them.
    const DWORD listStyle = WS_TABSTOP | LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS;
    // An elevated program (Wine runs programs elevated) ends its start-up
    // with the elevation notice in the status line.
    const std::u16string status =
        win32::ProcessIsElevated()
            ? u"注意：本程序以管理员身份运行，Windows 会拦截从资源管理器拖入的文件，请用“添加文件/添加文件夹”按钮。"
            : u"已恢复上次的 3 个文件（如不需要，点“清空列表”）";
    // Not in order of the ids: the list, 1001, comes ninth, after the eight buttons above it. The
    // same order is what the Tab key follows, so a new control belongs at the place where it is
    // created, not at the end.
    const std::vector<ExpectedControl> expected = {
        {1002, u"Button", u"添加文件", {10, 12, 98, 40}, tab, 0, push},
        {1003, u"Button", u"添加文件夹", {104, 12, 192, 40}, tab, 0, push},
        {1004, u"Button", u"移除选中", {198, 12, 286, 40}, tab, 0, push},
        {1005, u"Button", u"清空列表", {292, 12, 380, 40}, tab, 0, push},
        {1006, u"Button", u"上移", {400, 12, 466, 40}, tab, 0, push},
        {1007, u"Button", u"下移", {472, 12, 538, 40}, tab, 0, push},
        {1008, u"Button", u"置顶", {544, 12, 610, 40}, tab, 0, push},
        {1009, u"Button", u"置底", {616, 12, 682, 40}, tab, 0, push},
        {1001, u"ListBox", u"", {10, 50, 750, 450}, listStyle, WS_EX_CLIENTEDGE},
        {1010, u"Button", u"合并PDF", {10, 462, 100, 486}, tab, 0, check},
        {1011, u"Static", u"合并文件名：", {108, 466, 208, 486}, 0, 0},
        {1012, u"Edit", u"冒烟测试", {212, 462, 400, 486}, WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE},
        {1013, u"Button", u"一键转换为PDF", {420, 460, 560, 490}, tab, 0, push},
        {1016, u"Button", u"窗口置顶", {572, 462, 672, 486}, tab, 0, check},
        {1017, u"Static", u"纸张大小：", {10, 504, 88, 524}, 0, 0},
        {1018, u"ComboBox", u"原始尺寸", {90, 500, 200, 0}, tab | CBS_DROPDOWNLIST, 0},
        {1019, u"Static", u"输出位置：", {212, 504, 290, 524}, 0, 0},
        {1020, u"ComboBox", u"源文件旁", {292, 500, 582, 0}, tab | CBS_DROPDOWNLIST, 0},
        {1021, u"Button", u"双面打印（奇数页起）", {596, 500, 770, 524}, tab, 0, check},
        {1014, u"Static", status, {10, 534, 750, 556}, 0, 0},
        {1015, u"Static",
         u"支持：图片 / Word / PowerPoint / PDF；Word、PPT 转换需要本机已安装对应 Office 或 WPS 兼容组件。",
         {10, 558, 750, 580}, 0, 0},
    };
    // The children in creation order, which is the order of the table.
    std::vector<HWND> children;
    // (The progress bar, made after them, is hidden while no job runs.)
    for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (AsciiLower(ClassOf(child)) != u"msctls_progress32") children.push_back(child);
    // Fatal, because the loop below indexes both lists with the same `i`.
    ASSERT_EQ(children.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ExpectedControl& e = expected[i];
        HWND control = children[i];
        // Adds the control's id to each failure message in this round, since the checks themselves
        // print bare values.
        SCOPED_TRACE(e.id);
        EXPECT_EQ(::GetDlgCtrlID(control), e.id);
        // Window class names ignore case, so both sides are lowered before comparing.
        EXPECT_EQ(AsciiLower(ClassOf(control)), AsciiLower(e.className));
        EXPECT_EQ(TextOf(control), e.text);
        const RECT place = PlaceInParent(control);
        EXPECT_EQ(place.left, e.place.left);
        EXPECT_EQ(place.top, e.place.top);
        EXPECT_EQ(place.right, e.place.right);
        // A closed drop-down list is as high as its font makes it.
        if (e.place.bottom != 0)
            EXPECT_EQ(place.bottom, e.place.bottom);
        else
            EXPECT_LE(place.bottom - place.top, 30);
        const DWORD controlStyle = static_cast<DWORD>(::GetWindowLongW(control, GWL_STYLE));
        EXPECT_EQ(controlStyle & (WS_CHILD | WS_VISIBLE | e.style), WS_CHILD | WS_VISIBLE | e.style);
        EXPECT_EQ(controlStyle & WS_DISABLED, 0u);
        if (e.buttonType >= 0) {
            EXPECT_EQ(static_cast<int>(controlStyle & BS_TYPEMASK), e.buttonType);
        }
        EXPECT_EQ(static_cast<DWORD>(::GetWindowLongW(control, GWL_EXSTYLE)) & WS_EX_CLIENTEDGE, e.exStyle);
    }
    // The rows are full paths, and the missing second entry leaves no gap between the others.
    EXPECT_EQ(Rows(::GetDlgItem(window, 1001)), (std::vector<std::u16string>{first, picture, second}));
    EXPECT_EQ(::SendMessageW(::GetDlgItem(window, 1010), BM_GETCHECK, 0, 0), BST_CHECKED);

    // The click is posted, so this thread does not wait for the other process to handle it and is
    // free to look for the message box.
    HWND convert = ::GetDlgItem(window, 1013);
    ::PostMessageW(convert, BM_CLICK, 0, 0);
    SeenBox summary;
    // The lambda copies caption and text while the box is still open; after AnswerMessageBox
    // returns, the box can no longer be read.
    ASSERT_TRUE(AnswerMessageBox(process.dwProcessId, std::chrono::seconds(120),
                                 [&](const SeenBox& seen) { summary = seen; }));
    // The merge name from the settings plus a suffix, in the folder of the sources, because the
    // output choice stands at 源文件旁.
    const std::u16string merged = folder + u"冒烟测试_合并.pdf";
    EXPECT_EQ(summary.caption, u"合并完成");
    EXPECT_NE(summary.text.find(merged), std::u16string::npos) << ToUtf8(summary.text);
    std::string bytes;
    ASSERT_EQ(ReadWholeFile(merged, bytes), ReadStatus::Ok);
    // Searching backwards from offset 0 can match at the very start alone, so this is a prefix
    // test.
    EXPECT_EQ(bytes.rfind("%PDF-1.4", 0), 0u);
    if (HaveProgram("qpdf")) {
        EXPECT_EQ(RunCommand({"qpdf", "--check", ToUtf8(merged)}).exitCode, 0);
        EXPECT_EQ(RunCommand({"qpdf", "--show-npages", ToUtf8(merged)}).out, "4\n");
    }
    // Idle again is read from the button being enabled. The WM_CLOSE below has to come after that,
    // since a close during a job asks a question first and nothing here would answer it.
    WaitFor([&] { return ::IsWindowEnabled(convert) != 0; }, std::chrono::seconds(120));
    EXPECT_TRUE(::IsWindowEnabled(convert));
    EXPECT_EQ(TextOf(::GetDlgItem(window, 1014)), u"就绪");

    ::PostMessageW(window, WM_CLOSE, 0, 0);
    // The settings are read once the process has ended, so a write made on the way out cannot be
    // missed.
    ASSERT_EQ(::WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
    // Starts at 1 so that a failed query is not taken for a clean exit.
    DWORD exitCode = 1;
    ::GetExitCodeProcess(process.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(ReadKey(ini, L"Window", L"Valid"), u"1");
    EXPECT_EQ(ReadKey(ini, L"Window", L"Left"), u"60");
    EXPECT_EQ(ReadKey(ini, L"Window", L"Top"), u"40");
    EXPECT_EQ(ReadKey(ini, L"Options", L"MergePdf"), u"1");
    // This key was not in the file written beforehand, so finding it shows that the program wrote
    // the settings itself.
    EXPECT_EQ(ReadKey(ini, L"Options", L"AlwaysOnTop"), u"0");
    EXPECT_EQ(ReadKey(ini, L"Options", L"MergeName"), u"冒烟测试");
    EXPECT_EQ(ReadKey(ini, L"Files", L"Count"), u"3");
    EXPECT_EQ(ReadKey(ini, L"Files", L"File1"), first);
    EXPECT_EQ(ReadKey(ini, L"Files", L"File2"), picture);
    // Renumbered: the second PDF went in as File4 and comes back as File3.
    EXPECT_EQ(ReadKey(ini, L"Files", L"File3"), second);
    // The old File4 has to be gone, not just outside Count; a leftover would return the second
    // PDF's path here.
    EXPECT_EQ(ReadKey(ini, L"Files", L"File4"), u"<none>");
}

// Icon group 101 with the nine sizes at 32 bits per pixel, each loadable;
// the manifest asks for no elevation and for the common controls 6.
TEST(QuilletExeResources, IconGroupAndManifest) {
    // Mapped as data, so none of the program's code runs.
    HMODULE module = ::LoadLibraryExW(kQuilletExe, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);
#pragma pack(push, 2)
    // Packed to 2 bytes, an entry takes 14 bytes, as in the resource. Default alignment would pad
    // it to 16 and move `entries` from offset 6 to 8, and the loop would read wrong fields.
    struct GroupEntry {
        BYTE width, height, colours, reserved;
        WORD planes, bitCount;
        DWORD bytes;
        WORD id;
    };
    struct GroupHeader {
        WORD reserved, type, count;
        // The first of `count` entries that follow each other in the resource.
        GroupEntry entries[1];
    };
#pragma pack(pop)
    HRSRC group = ::FindResourceW(module, MAKEINTRESOURCEW(101), RT_GROUP_ICON);
    ASSERT_NE(group, nullptr);
    // Points into the mapped module, so it must not be used after FreeLibrary.
    const auto* header = static_cast<const GroupHeader*>(::LockResource(::LoadResource(module, group)));
    ASSERT_EQ(header->count, 9);
    std::vector<int> sizes;
    for (int i = 0; i < header->count; ++i) {
        const GroupEntry& entry = header->entries[i];
        // A byte cannot hold 256, so the format stores that width as 0.
        sizes.push_back(entry.width == 0 ? 256 : entry.width);
        EXPECT_EQ(entry.bitCount, 32) << sizes.back();
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 20, 24, 32, 40, 48, 64, 128, 256}));
    // Loading decodes the image data itself, which the loop over the directory does not touch.
    for (int size : {16, 32, 48, 256}) {
        auto icon = static_cast<HICON>(::LoadImageW(module, MAKEINTRESOURCEW(101), IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr) << size;
        ICONINFO info{};
        // GetIconInfo creates two bitmaps that belong to the caller, so they are deleted besides
        // the icon.
        ASSERT_TRUE(::GetIconInfo(icon, &info));
        BITMAP bitmap{};
        ::GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
        EXPECT_EQ(bitmap.bmWidth, size);
        ::DeleteObject(info.hbmColor);
        ::DeleteObject(info.hbmMask);
        ::DestroyIcon(icon);
    }

    // Id 1 is where Windows looks for a program's own manifest.
    HRSRC manifest = ::FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
    ASSERT_NE(manifest, nullptr);
    // Resource data need not end in a zero, so the length comes from SizeofResource.
    const std::string text(static_cast<const char*>(::LockResource(::LoadResource(module, manifest))),
                           ::SizeofResource(module, manifest));
    // Plain text searches: changed spacing or attribute order in the manifest fails them even if
    // the meaning is the same.
    EXPECT_NE(text.find(R"(level="asInvoker")"), std::string::npos);
    EXPECT_NE(text.find(R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")"), std::string::npos);
    ::FreeLibrary(module);
}

// Both programs carry the build's version where Explorer's file properties
// look: the fixed numbers and the Simplified Chinese string table.
TEST(QuilletExeResources, VersionOfBothPrograms) {
    const std::wstring version = L"" QUILLET_VERSION;
    for (const wchar_t* program : {kQuilletExe, kQuilletCliExe}) {
        DWORD ignored = 0;
        const DWORD size = ::GetFileVersionInfoSizeW(program, &ignored);
        ASSERT_GT(size, 0u) << ToUtf8(U16(program));
        std::vector<char> data(size);
        ASSERT_TRUE(::GetFileVersionInfoW(program, 0, size, data.data()));

        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        // `fixed` points into `data`, as do the strings queried below, so the buffer must stay
        // alive and unmoved.
        ASSERT_TRUE(::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
        // Each DWORD packs two numbers: 0x00010002 and 0x00030000 give 1.2.3. The fourth number is
        // left out of the comparison.
        const std::wstring numbers = std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." +
                                     std::to_wstring(LOWORD(fixed->dwFileVersionMS)) + L"." +
                                     std::to_wstring(HIWORD(fixed->dwFileVersionLS));
        EXPECT_EQ(numbers, version);
        EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);

        auto text = [&](const wchar_t* name) {
            wchar_t* value = nullptr;
            // The table is named by language and code page in hex: 0804 is Simplified Chinese,
            // 04b0 is 1200, UTF-16.
            const std::wstring key = std::wstring(L"\\StringFileInfo\\080404b0\\") + name;
            // A missing string becomes a marker, so the comparison fails with a readable value and
            // no null pointer is followed.
            if (!::VerQueryValueW(data.data(), key.c_str(), reinterpret_cast<void**>(&value), &length) || !value)
                return std::u16string(u"<none>");
            return U16(value);
        };
        EXPECT_EQ(text(L"ProductVersion"), U16(version.c_str()));
        EXPECT_EQ(text(L"FileVersion"), U16(version.c_str()));
        EXPECT_EQ(text(L"ProductName"), u"Orvel PDF工具");
        EXPECT_EQ(text(L"CompanyName"), u"Orvel");
        const std::u16string name = PathFileName(U16(program));
        // The resource has to name the file as built, so renaming a program means changing its
        // resource too.
        EXPECT_EQ(text(L"OriginalFilename"), name);
    }
}
