// The main window in the test's own process: Tab order through the message
// loop, the font, the restored list and options, the list commands, the
// private messages, closing refused while a job runs, the always-on-top box,
// the system menu's 关于.
#include <gtest/gtest.h>

#include "app/win32/file_dialogs.h"
#include "app/win32/list_box_view.h"
#include "app/win32/window_messages.h"
#include "filelist/path_helpers.h"
#include "job/job_fixtures.h"
#include "window_fixture.h"

using namespace quillet;
using namespace quillet::test;

namespace {

int FocusedId() { return ::GetDlgCtrlID(::GetFocus()); }

std::vector<int> SelectedRows(HWND list) {
    std::vector<int> rows;
    const LRESULT count = ::SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; ++i)
        if (::SendMessageW(list, LB_GETSEL, i, 0) > 0) rows.push_back(i);
    return rows;
}

bool IsTopmost(HWND window) { return (::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

}  // namespace

// Tab walks the tab stops in the order of the control table and comes round
// again; Shift+Tab walks back.
TEST_F(WindowTest, TabAndShiftTabFollowTheControlTable) {
    Open();
    const std::vector<int> order = {1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1001, 1010, 1012, 1013, 1016};
    auto press = [&](bool shift) {
        BYTE keys[256];
        ::GetKeyboardState(keys);
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        ::SetKeyboardState(keys);
        ::PostMessageW(::GetFocus(), WM_KEYDOWN, VK_TAB, 0);
        ::PostMessageW(::GetFocus(), WM_KEYUP, VK_TAB, 0);
        Pump();
        keys[VK_SHIFT] = 0;
        ::SetKeyboardState(keys);
    };
    ::SetFocus(Control(order.front()));
    ASSERT_EQ(FocusedId(), order.front());
    for (std::size_t i = 1; i <= order.size(); ++i) {
        press(false);
        EXPECT_EQ(FocusedId(), order[i % order.size()]) << "after " << i << " presses of Tab";
    }
    for (std::size_t i = order.size(); i-- > 0;) {
        press(true);
        EXPECT_EQ(FocusedId(), order[i]) << "Shift+Tab towards position " << i;
    }
}

TEST_F(WindowTest, EveryControlHasTheUiFont) {
    Open();
    LOGFONTW font{};
    ASSERT_EQ(::GetObjectW(Font(), sizeof font, &font), static_cast<int>(sizeof font));
    EXPECT_EQ(U16(font.lfFaceName), u"Microsoft YaHei UI");
    EXPECT_EQ(font.lfHeight, -15);
    EXPECT_EQ(font.lfWeight, FW_NORMAL);
    EXPECT_EQ(font.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(font.lfQuality, CLEARTYPE_QUALITY);
    for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageW(child, WM_GETFONT, 0, 0)), Font()) << ::GetDlgCtrlID(child);
}

// The restore keeps the saved order, folds only A to Z when it drops
// repeats, and applies the options; the status line counts the entries.
TEST_F(WindowTest, RestoredListAndOptions) {
    AppSettings settings;
    settings.files = {folder + u"Report.pdf", folder + u"b.docx", folder + u"REPORT.PDF", folder + u"É.pdf",
                      folder + u"é.pdf"};
    settings.mergePdf = true;
    settings.alwaysOnTop = true;
    settings.mergeName = u"季度汇总";
    Open(settings);
    EXPECT_EQ(Rows(Control(1001)),
              (std::vector<std::u16string>{folder + u"Report.pdf", folder + u"b.docx", folder + u"É.pdf",
                                           folder + u"é.pdf"}));
    EXPECT_EQ(Status(), u"已恢复上次的 4 个文件（如不需要，点“清空列表”）");
    EXPECT_EQ(::SendMessageW(Control(1010), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(::SendMessageW(Control(1016), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(IsTopmost(window));
    EXPECT_EQ(TextOf(Control(1012)), u"季度汇总");
    EXPECT_EQ(::SendMessageW(Control(1001), LB_GETHORIZONTALEXTENT, 0, 0), 1200);
}

TEST_F(WindowTest, NothingRestoredKeepsTheInitialStatus) {
    Open();
    EXPECT_EQ(Status(), u"就绪：拖入文件或点击“添加文件”");
    EXPECT_EQ(TextOf(Control(1012)), u"转换结果");
    EXPECT_FALSE(IsTopmost(window));
}

TEST_F(WindowTest, AlwaysOnTopTakesEffectAtOnce) {
    Open();
    Click(1016);
    EXPECT_TRUE(IsTopmost(window));
    Click(1016);
    EXPECT_FALSE(IsTopmost(window));
}

// The list buttons on the rows selected in the list box: the moved rows
// stay selected; remove and clear leave no selection and the status line
// as it was.
TEST_F(WindowTest, ListButtonsEditTheList) {
    AppSettings settings;
    for (const char16_t* name : {u"A", u"B", u"C", u"D", u"E"}) settings.files.push_back(name);
    Open(settings);
    HWND list = Control(1001);
    auto rows = [&] {
        std::u16string text;
        for (const std::u16string& row : Rows(list)) text += row;
        return text;
    };
    auto select = [&](std::initializer_list<int> selected) {
        ::SendMessageW(list, LB_SETSEL, FALSE, -1);
        for (int row : selected) ::SendMessageW(list, LB_SETSEL, TRUE, row);
    };
    struct Case {
        int button;
        std::initializer_list<int> selected;
        std::u16string after;
        std::vector<int> selectedAfter;
    };
    const Case cases[] = {
        {1006, {1, 3}, u"BADCE", {0, 2}},  // up
        {1007, {0, 2}, u"ABCDE", {1, 3}},  // down, back again
        {1008, {1, 3}, u"BDACE", {0, 1}},  // to the top
        {1009, {0, 1}, u"ACEBD", {3, 4}},  // to the bottom
        {1007, {3, 4}, u"ACEBD", {3, 4}},  // down at the edge: unchanged
    };
    for (const Case& c : cases) {
        select(c.selected);
        Click(c.button);
        EXPECT_EQ(rows(), c.after) << c.button;
        EXPECT_EQ(SelectedRows(list), c.selectedAfter) << c.button;
    }
    const std::u16string status = Status();
    select({0, 4});
    Click(1004);
    EXPECT_EQ(rows(), u"CEB");
    EXPECT_TRUE(SelectedRows(list).empty());
    Click(1005);
    EXPECT_EQ(rows(), u"");
    EXPECT_EQ(win32::MainWindow::Of(window)->List().Size(), 0u);
    EXPECT_EQ(Status(), status);
}

// The private messages: progress sets the status line; a summary without a
// line feed is titled "完成"; one without its text still ends the busy state.
TEST_F(WindowTest, ProgressAndSummaryMessages) {
    Open();
    ASSERT_TRUE(::PostMessageW(window, win32::WM_APP_PROGRESS, 0,
                               reinterpret_cast<LPARAM>(new std::u16string(u"正在转换 (1/3)：a.jpg"))));
    Pump();
    EXPECT_EQ(Status(), u"正在转换 (1/3)：a.jpg");

    // One summary at a time: a second one would open inside the first box.
    ModalWatcher watcher;
    auto summary = [&](std::u16string* text) {
        const std::size_t before = watcher.Seen().size();
        ::PostMessageW(window, win32::WM_APP_JOB_DONE, 0, reinterpret_cast<LPARAM>(text));
        if (text) {
            EXPECT_TRUE(PumpUntil([&] { return watcher.Seen().size() > before; }, std::chrono::seconds(120)));
        }
        Pump();
        return watcher.Seen().size() > before ? watcher.Seen().back() : SeenBox{};
    };
    const SeenBox bodyOnly = summary(new std::u16string(u"只有正文"));
    EXPECT_EQ(bodyOnly.caption, u"完成");
    EXPECT_EQ(bodyOnly.text, u"只有正文");
    const SeenBox full = summary(new std::u16string(u"转换完成\n全部转换成功，共 0 个文件。"));
    EXPECT_EQ(full.caption, u"转换完成");
    EXPECT_EQ(full.text, u"全部转换成功，共 0 个文件。");
    EXPECT_EQ(Status(), u"就绪");
    // Without its text: no box, the status line as it was.
    win32::SetText(Control(1014), u"别的");
    summary(nullptr);
    EXPECT_EQ(watcher.Seen().size(), 2u);
    EXPECT_EQ(Status(), u"别的");
    EXPECT_TRUE(::IsWindowEnabled(Control(1013)));
    EXPECT_FALSE(win32::MainWindow::Of(window)->Busy());
}

// The system menu ends with 关于, which names the program and the build's
// version.
TEST_F(WindowTest, SystemMenuAboutShowsTheVersion) {
    Open();
    HMENU menu = ::GetSystemMenu(window, FALSE);
    ASSERT_NE(menu, nullptr);
    const int count = ::GetMenuItemCount(menu);
    ASSERT_GT(count, 0);
    EXPECT_EQ(::GetMenuItemID(menu, count - 1), win32::kAboutSystemCommand);
    wchar_t label[64] = {};
    ::GetMenuStringW(menu, win32::kAboutSystemCommand, label, 64, MF_BYCOMMAND);
    EXPECT_EQ(U16(label), u"关于 Orvel PDF工具(&A)");

    ModalWatcher watcher;
    ::SendMessageW(window, WM_SYSCOMMAND, win32::kAboutSystemCommand, 0);
    ASSERT_EQ(watcher.Seen().size(), 1u);
    EXPECT_EQ(watcher.Seen()[0].caption, u"关于 Orvel PDF工具");
    EXPECT_EQ(watcher.Seen()[0].text.rfind(u"Orvel PDF工具 版本 " QUILLET_VERSION u"\n", 0), 0u)
        << ToUtf8(watcher.Seen()[0].text);
}

TEST_F(WindowTest, ConvertWithAnEmptyListWarns) {
    Open();
    ModalWatcher watcher;
    Click(1013);
    ASSERT_EQ(watcher.Seen().size(), 1u);
    EXPECT_EQ(watcher.Seen()[0].caption, u"提示");
    EXPECT_EQ(watcher.Seen()[0].text, u"请先添加需要转换的文件！");
    EXPECT_FALSE(win32::MainWindow::Of(window)->Busy());
    EXPECT_TRUE(::IsWindowEnabled(Control(1013)));
}

// While the job runs: the convert button is disabled, closing is refused
// with a notice, and files dropped then join the list without changing the
// job. The summary ends the busy state. (Enough inputs that the job is
// still at work when the posted drop and the close come in.)
TEST_F(WindowTest, CloseIsRefusedWhileAJobRuns) {
    AppSettings settings;
    for (int i = 1; i <= 300; ++i) settings.files.push_back(Make(FormatText(u"第%d章.pdf", {i}), MinimalPdf(1)));
    settings.mergePdf = true;
    settings.mergeName = u"汇总";
    const std::u16string late = Make(u"late.pdf", MinimalPdf(1));
    win32::MainWindow& main = Open(settings);

    ModalWatcher watcher;
    Click(1013);
    EXPECT_TRUE(main.Busy());
    EXPECT_FALSE(::IsWindowEnabled(Control(1013)));
    EXPECT_EQ(Status(), u"正在处理，请稍候...");
    win32::PostOwned(window, win32::WM_APP_FILES_DROPPED, new std::vector<std::u16string>{late});
    ::SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(::IsWindow(window));
    ASSERT_TRUE(PumpUntil([&] { return !main.Busy(); }));

    const std::vector<SeenBox> seen = watcher.Seen();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0].caption, u"提示");
    EXPECT_EQ(seen[0].text, u"正在转换，请稍候...");
    EXPECT_EQ(seen.back().caption, u"合并完成");
    EXPECT_NE(seen.back().text.find(u"共 300 页"), std::u16string::npos) << ToUtf8(seen.back().text);
    EXPECT_EQ(main.List().Size(), 301u);
    EXPECT_EQ(Status(), u"就绪");
    EXPECT_TRUE(::IsWindowEnabled(Control(1013)));
    EXPECT_EQ(GetEntryType(folder + u"汇总_合并.pdf"), EntryType::File);
}

TEST(OpenFileDialog, ChosenFiles) {
    using win32::ChosenFiles;
    auto buffer = [](std::u16string_view text) { return std::wstring(text.begin(), text.end()) + L'\0'; };
    // One file: the offset points past a separator, not a zero.
    EXPECT_EQ(ChosenFiles(buffer(u"C:\\图片\\b.jpg"), 6), std::vector<std::u16string>{u"C:\\图片\\b.jpg"});
    EXPECT_EQ(ChosenFiles(buffer(u"C:\\b.jpg"), 0), std::vector<std::u16string>{u"C:\\b.jpg"});
    // Several: the folder, then the names up to an empty one.
    const std::wstring several = buffer(std::u16string(u"C:\\图片\0b.jpg\0A.png\0", 18));
    EXPECT_EQ(ChosenFiles(several, 6),
              (std::vector<std::u16string>{PathJoin(u"C:\\图片", u"b.jpg"), PathJoin(u"C:\\图片", u"A.png")}));
    EXPECT_TRUE(ChosenFiles(buffer(u""), 0).empty());
}

TEST(WindowPlace, SavedPlaceOnlyWhereAMonitorIs) {
    if (NoDisplay()) GTEST_SKIP() << kNoDisplay;
    const SIZE outer = win32::OuterWindowSize();
    RECT frame{0, 0, 780, 580};
    ::AdjustWindowRectEx(&frame, win32::kWindowStyle, FALSE, 0);
    EXPECT_EQ(outer.cx, frame.right - frame.left);
    EXPECT_EQ(outer.cy, frame.bottom - frame.top);

    AppSettings settings;
    settings.left = 40;
    settings.top = 30;
    EXPECT_EQ(win32::WindowPosition(settings, outer).x, CW_USEDEFAULT);  // nothing saved
    settings.valid = true;
    EXPECT_EQ(win32::WindowPosition(settings, outer).x, 40);
    EXPECT_EQ(win32::WindowPosition(settings, outer).y, 30);
    settings.left = settings.top = -32000;  // where a minimised window sits
    EXPECT_EQ(win32::WindowPosition(settings, outer).x, CW_USEDEFAULT);
    EXPECT_EQ(win32::WindowPosition(settings, outer).y, CW_USEDEFAULT);
}
