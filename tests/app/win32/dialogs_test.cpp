// The two add dialogs, answered from a helper thread as a user would: the
// open-file dialog with several files at once, and the folder browser.
#include <gtest/gtest.h>

#include <algorithm>

#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>

#include "filelist/path_helpers.h"
#include "window_fixture.h"

using namespace quillet;
using namespace quillet::test;

namespace {

// A visible dialog of this process with the given title, or null.
HWND FindDialog(const std::u16string& title) {
    HWND found = nullptr;
    WaitFor(
        [&] {
            found = ::FindWindowW(L"#32770", W(title).c_str());
            return found && ::IsWindowVisible(found);
        },
        std::chrono::seconds(120));
    return found;
}

// Types `text` into the file-name field of an open-file dialog and presses
// its OK button.
void EnterFileName(HWND dialog, const std::u16string& text) {
    HWND name = ::GetDlgItem(dialog, 0x47C);  // cmb13, the file-name combo box
    if (!name) name = ::GetDlgItem(dialog, 0x480);  // edt1, in older templates
    ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(W(text).c_str()));
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
}

// The folder browser of this process: a dialog with the folder tree.
HWND FindFolderBrowser() {
    HWND found = nullptr;
    WaitFor(
        [&] {
            found = nullptr;
            for (HWND dialog = nullptr; (dialog = ::FindWindowExW(nullptr, dialog, L"#32770", nullptr)) != nullptr;) {
                DWORD owner = 0;
                ::GetWindowThreadProcessId(dialog, &owner);
                if (owner == ::GetCurrentProcessId() && ::IsWindowVisible(dialog) && ::GetDlgItem(dialog, 0x3741))
                    found = dialog;
            }
            return found != nullptr;
        },
        std::chrono::seconds(120));
    return found;
}

// True once the browser's folder tree has been filled below its root, so
// that a folder can be selected in it.
bool FolderTreeFilled(HWND browser) {
    HWND tree = ::GetDlgItem(browser, 0x3741);
    const LPARAM root = ::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
    return root && ::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, root) != 0;
}

// The text of the item selected in the browser's folder tree.
std::u16string SelectedFolderName(HWND browser) {
    HWND tree = ::GetDlgItem(browser, 0x3741);
    const LPARAM item = ::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
    if (!item) return {};
    wchar_t text[MAX_PATH] = {};
    TVITEMW data{};
    data.mask = TVIF_TEXT;
    data.hItem = reinterpret_cast<HTREEITEM>(item);
    data.pszText = text;
    data.cchTextMax = MAX_PATH;
    ::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data));
    return U16(text);
}

// Selects `folder` in the browser as a click on it would, again until the
// tree shows it selected: a selection made while the tree is still being
// filled in the background can be lost.
bool SelectInBrowser(HWND browser, const std::u16string& folder) {
    const std::u16string name = PathFileName(folder);
    return WaitFor(
        [&] {
            ::SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(W(folder).c_str()));
            return SelectedFolderName(browser) == name;
        },
        std::chrono::seconds(120));
}

// The texts of a dialog's static controls, the title among them.
std::vector<std::u16string> StaticTexts(HWND dialog) {
    std::vector<std::u16string> texts;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (AsciiLower(ClassOf(child)) == u"static") texts.push_back(TextOf(child));
    return texts;
}

}  // namespace

TEST_F(WindowTest, OpenDialogAddsSeveralFilesSortedByName) {
    for (const char16_t* name : {u"b.jpg", u"A.png", u"c.PDF", u"x.zip"}) Make(name);
    Open();
    std::vector<std::u16string> filters;
    std::thread user([&] {
        HWND dialog = FindDialog(u"选择要转换的文件");
        ASSERT_NE(dialog, nullptr);
        HWND types = ::GetDlgItem(dialog, 0x470);  // cmb1, the file types
        const LRESULT count = ::SendMessageW(types, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            wchar_t text[256] = {};
            ::SendMessageW(types, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            filters.push_back(U16(text));
        }
        EnterFileName(dialog, folder);
        EnterFileName(dialog, u"\"b.jpg\" \"A.png\" \"c.PDF\"");
    });
    Click(1002);
    user.join();
    EXPECT_EQ(filters, (std::vector<std::u16string>{u"支持的文件", u"图片文件", u"Word文件", u"PPT文件", u"PDF文件",
                                                    u"所有文件"}));
    const std::vector<std::u16string> rows = Rows(Control(1001));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(PathFileName(rows[0]), u"A.png");
    EXPECT_EQ(PathFileName(rows[1]), u"b.jpg");
    EXPECT_EQ(PathFileName(rows[2]), u"c.PDF");
    EXPECT_EQ(Status(), u"已添加 3 个文件，列表共 3 个");
}

// The folder browser: the convertible files directly in the chosen folder,
// sorted by name; a folder without any gives a notice and changes nothing.
TEST_F(WindowTest, FolderBrowserAddsTheConvertibleFiles) {
    ASSERT_TRUE(MakeFolder(folder + u"扫描"));
    for (const char16_t* name : {u"扫描\\notes.txt", u"扫描\\B.PNG", u"扫描\\a.jpg", u"扫描\\x.zip"}) Make(name);
    ASSERT_TRUE(MakeFolder(folder + u"扫描\\更多"));
    Make(u"扫描\\更多\\c.jpg");
    ASSERT_TRUE(MakeFolder(folder + u"空的"));
    Make(u"空的\\x.zip");
    Open();
    const std::u16string before = Status();

    auto choose = [&](const std::u16string& chosen) {
        std::vector<std::u16string> texts;
        std::thread user([&] {
            HWND browser = FindFolderBrowser();
            ASSERT_NE(browser, nullptr);
            texts = StaticTexts(browser);
            // The folder is picked in the tree, as a click on it would, once
            // the tree has been filled.
            EXPECT_TRUE(WaitFor([&] { return FolderTreeFilled(browser); }, std::chrono::seconds(120)));
            EXPECT_TRUE(SelectInBrowser(browser, chosen));
            ::SendMessageW(browser, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        ModalWatcher watcher;
        Click(1003);
        user.join();
        EXPECT_NE(std::find(texts.begin(), texts.end(), u"选择文件夹（只取其中可转换的文件）"), texts.end());
        return watcher.Seen();
    };

    const std::vector<SeenBox> none = choose(folder + u"空的");
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].caption, u"提示");
    EXPECT_EQ(none[0].text, u"该文件夹中没有可转换的文件。");
    EXPECT_EQ(Status(), before);
    EXPECT_TRUE(Rows(Control(1001)).empty());

    EXPECT_TRUE(choose(folder + u"扫描").empty());
    std::vector<std::u16string> names;
    for (const std::u16string& row : Rows(Control(1001))) names.push_back(PathFileName(row));
    EXPECT_EQ(names, (std::vector<std::u16string>{u"a.jpg", u"B.PNG", u"notes.txt"}));
    EXPECT_EQ(Status(), u"已添加 3 个文件，列表共 3 个");
}

// 选择文件夹… in the output place opens the folder browser titled
// 选择输出文件夹; the chosen folder becomes the output place, a cancel keeps
// the place as it was.
TEST_F(WindowTest, OutputPlacePicksAFolderInTheBrowser) {
    ASSERT_TRUE(MakeFolder(folder + u"输出"));
    win32::MainWindow& main = Open();
    HWND place = Control(1020);
    auto pick = [&](int item, const std::u16string& chosen) {
        std::vector<std::u16string> texts;
        std::thread user([&] {
            HWND browser = FindFolderBrowser();
            ASSERT_NE(browser, nullptr);
            texts = StaticTexts(browser);
            EXPECT_TRUE(WaitFor([&] { return FolderTreeFilled(browser); }, std::chrono::seconds(120)));
            if (chosen.empty()) {
                ::SendMessageW(browser, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                return;
            }
            EXPECT_TRUE(SelectInBrowser(browser, chosen));
            ::SendMessageW(browser, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        ::SendMessageW(place, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
        ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(1020, CBN_SELCHANGE), reinterpret_cast<LPARAM>(place));
        user.join();
        EXPECT_NE(std::find(texts.begin(), texts.end(), u"选择输出文件夹"), texts.end());
    };
    pick(1, folder + u"输出");
    EXPECT_EQ(AsciiLower(main.Controller().OutputFolder()), AsciiLower(folder + u"输出"));
    EXPECT_EQ(::SendMessageW(place, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(::SendMessageW(place, CB_GETCURSEL, 0, 0), 1);
    pick(2, u"");  // cancelled
    EXPECT_EQ(::SendMessageW(place, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(AsciiLower(main.Options().outputFolder), AsciiLower(folder + u"输出"));
}

