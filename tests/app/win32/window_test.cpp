// The main window in the test's own process: Tab order through the message
// loop, the font, the restored list and options, the list commands and
// their status texts, the row tooltips, the look during a job and the
// question before closing, a window that grows, the always-on-top box, the
// saved place, the system menu's 关于, the row of the output settings, the
// list's menu, the tooltips.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdio>

#include "app/win32/file_dialogs.h"
#include "app/win32/list_box_view.h"
#include "app/win32/list_menu.h"
#include "app/win32/path_opener.h"
#include "app/win32/summary_dialog.h"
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
    AppSettings merging;
    merging.options.merge = true;  // the merge name takes the focus only when merging
    Open(merging);
    const std::vector<int> order = {1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1001,
                                    1010, 1012, 1013, 1016, 1018, 1020, 1021};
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
    settings.options.merge = true;
    settings.alwaysOnTop = true;
    settings.options.mergeName = u"季度汇总";
    Open(settings);
    EXPECT_EQ(Rows(Control(1001)),
              (std::vector<std::u16string>{folder + u"Report.pdf", folder + u"b.docx", folder + u"É.pdf",
                                           folder + u"é.pdf"}));
    EXPECT_EQ(Status(), u"已恢复上次的 4 个文件（如不需要，点“清空列表”）");
    EXPECT_EQ(::SendMessageW(Control(1010), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(::SendMessageW(Control(1016), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(IsTopmost(window));
    EXPECT_EQ(TextOf(Control(1012)), u"季度汇总");
    // The scroll range follows the widest path.
    EXPECT_GT(::SendMessageW(Control(1001), LB_GETHORIZONTALEXTENT, 0, 0), 100);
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
// stay selected; remove and clear leave no selection and say what they did
// in the status line.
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
    select({0, 4});
    Click(1004);
    EXPECT_EQ(rows(), u"CEB");
    EXPECT_TRUE(SelectedRows(list).empty());
    EXPECT_EQ(Status(), u"已移除 2 个文件，列表共 3 个");
    Click(1005);
    EXPECT_EQ(rows(), u"");
    EXPECT_EQ(win32::MainWindow::Of(window)->List().Size(), 0u);
    EXPECT_EQ(Status(), u"就绪：拖入文件或点击“添加文件”");
}

// A row's tooltip is its whole path; outside the rows there is none.
TEST_F(WindowTest, RowTooltipIsTheWholePath) {
    AppSettings settings;
    settings.files = {u"C:\\很长的文件夹名称\\第一章.docx", u"C:\\b.pdf"};
    win32::MainWindow& main = Open(settings);
    HWND list = Control(1001);
    RECT row{};
    ::SendMessageW(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
    EXPECT_EQ(main.RowTip(POINT{row.left + 5, (row.top + row.bottom) / 2}), u"C:\\b.pdf");
    ::SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    EXPECT_EQ(main.RowTip(POINT{row.left + 5, (row.top + row.bottom) / 2}), settings.files[0]);
    EXPECT_EQ(main.RowTip(POINT{5, 390}), u"");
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

// While a job runs: the convert button reads 取消转换, the list, its buttons
// and the options are locked, the progress bar follows the job (and runs
// without end while merging); files dropped meanwhile join the list without
// changing the job; closing asks first, and 否 lets the job go on. Afterwards
// everything is as built.
TEST_F(WindowTest, JobStateAndCloseAnsweredNo) {
    AppSettings settings;
    for (int i = 1; i <= 300; ++i) settings.files.push_back(Make(FormatText(u"第%d章.pdf", {i}), MinimalPdf(1)));
    settings.options.merge = true;
    settings.options.mergeName = u"汇总";
    const std::u16string late = Make(u"late.pdf", MinimalPdf(1));
    win32::MainWindow& main = Open(settings);
    HWND bar = main.ProgressBar();
    EXPECT_FALSE(::IsWindowVisible(bar));

    ModalWatcher watcher;
    Click(1013);
    EXPECT_TRUE(main.Busy());
    EXPECT_EQ(TextOf(Control(1013)), u"取消转换");
    EXPECT_TRUE(::IsWindowEnabled(Control(1013)));
    for (int id : {1001, 1002, 1005, 1010, 1012}) EXPECT_FALSE(::IsWindowEnabled(Control(id))) << id;
    EXPECT_TRUE(::IsWindowVisible(bar));
    EXPECT_EQ(Status(), u"正在处理，请稍候...");
    ASSERT_TRUE(PumpUntil([&] { return progressSeen >= 2; }));
    EXPECT_GE(::SendMessageW(bar, PBM_GETPOS, 0, 0), 1);
    EXPECT_EQ(::SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 300);
    const RECT status = PlaceInParent(Control(1014)), place = PlaceInParent(bar);
    EXPECT_LT(status.right, place.left);
    win32::PostOwned(window, win32::WM_APP_FILES_DROPPED, new std::vector<std::u16string>{late});
    ::SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(::IsWindow(window));
    ASSERT_TRUE(PumpUntil([&] { return !main.Busy(); }));

    const std::vector<SeenBox> seen = watcher.Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].caption, u"提示");
    EXPECT_EQ(seen[0].text, u"正在转换，是否取消并退出？");
    EXPECT_EQ(seen[1].caption, u"合并完成");
    EXPECT_NE(seen[1].text.find(u"共 300 页"), std::u16string::npos) << ToUtf8(seen[1].text);
    EXPECT_EQ(main.List().Size(), 301u);
    EXPECT_EQ(Status(), u"就绪");
    EXPECT_EQ(TextOf(Control(1013)), u"一键转换为PDF");
    for (int id : {1001, 1002, 1005, 1010, 1012, 1013}) EXPECT_TRUE(::IsWindowEnabled(Control(id))) << id;
    EXPECT_FALSE(::IsWindowVisible(bar));
    EXPECT_EQ(GetEntryType(folder + u"汇总_合并.pdf"), EntryType::File);
}

// The summary of 30 damaged PDFs and 30 documents that no office program
// exports: each input is named once, the body scrolls, the dialog stays in
// the work area (and within 900 pixels of height) with its details open, and
// the details hold the merge log.
TEST_F(WindowTest, SummaryOfSixtyFailuresStaysOnTheScreen) {
    AppSettings settings;
    settings.files.push_back(Make(u"好的.pdf", MinimalPdf(1)));
    for (int i = 1; i <= 30; ++i) {
        settings.files.push_back(Make(FormatText(u"损坏的扫描件%02d.pdf", {i}), "%PDF-1.4\n1 0 obj\n<< /Type /Catalog"));
        settings.files.push_back(Make(FormatText(u"会议纪要%02d.docx", {i}), "not a document"));
    }
    settings.options.merge = true;
    win32::MainWindow& main = Open(settings);
    ModalWatcher watcher;
    RECT collapsed{}, expanded{};
    bool scrolls = false;
    std::u16string details;
    watcher.onBox = [&](HWND box) {
        ::GetWindowRect(box, &collapsed);
        SCROLLINFO scroll{};
        scroll.cbSize = sizeof scroll;
        scroll.fMask = SIF_RANGE | SIF_PAGE;
        ::GetScrollInfo(::GetDlgItem(box, 0xFFFF), SB_VERT, &scroll);
        scrolls = scroll.nMax >= static_cast<int>(scroll.nPage);
        ::SendMessageW(box, WM_COMMAND, MAKEWPARAM(win32::kDetailsId, BN_CLICKED), 0);
        ::GetWindowRect(box, &expanded);
        details = TextOf(::GetDlgItem(box, win32::kDetailsTextId));
    };
    Click(1013);
    ASSERT_TRUE(PumpUntil([&] { return !main.Busy(); }));
    ASSERT_EQ(watcher.Seen().size(), 1u);
    const SeenBox box = watcher.Seen()[0];
    EXPECT_EQ(ToUtf8(box.caption), "合并完成") << ToUtf8(box.text);
    auto count = [&](const std::u16string& what) {
        std::size_t n = 0;
        for (std::size_t at = box.text.find(what); at != std::u16string::npos; at = box.text.find(what, at + 1)) ++n;
        return n;
    };
    for (int i = 1; i <= 30; ++i) {
        EXPECT_EQ(count(FormatText(u"损坏的扫描件%02d.pdf  (文件已损坏", {i})), 1u) << i;
        EXPECT_EQ(count(FormatText(u"会议纪要%02d.docx  (未安装 Word)", {i})), 1u) << i;
    }
    EXPECT_EQ(box.text.find(u"[PdfMerger]"), std::u16string::npos);
    EXPECT_NE(details.find(u"[PdfMerger]"), std::u16string::npos);
    EXPECT_TRUE(scrolls);
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    std::printf("summary dialog %ldx%ld, with its details open %ldx%ld, work area %ldx%ld\n",
                collapsed.right - collapsed.left, collapsed.bottom - collapsed.top, expanded.right - expanded.left,
                expanded.bottom - expanded.top, work.right - work.left, work.bottom - work.top);
    for (const RECT& place : {collapsed, expanded}) {
        EXPECT_GE(place.left, work.left);
        EXPECT_GE(place.top, work.top);
        EXPECT_LE(place.right, work.right);
        EXPECT_LE(place.bottom, work.bottom);
        EXPECT_LE(place.bottom - place.top, 900);
    }
}

// 打开文件夹 in the summary hands the folder of the results to the shell; a
// summary offers only what is there to open.
TEST_F(WindowTest, SummaryOpensTheResultsThroughTheShell) {
    AppSettings settings;
    settings.files = {Make(u"插图.png", TinyPng())};
    win32::MainWindow& main = Open(settings);
    std::vector<std::u16string> opened;
    win32::SetPathOpener([&](const std::u16string& path) {
        opened.push_back(path);
        return true;
    });
    ModalWatcher watcher;
    watcher.pressInstead = win32::kOpenFolderId;
    std::vector<int> offered;
    watcher.onBox = [&](HWND box) {
        for (int id : {win32::kOpenFileId, win32::kOpenFolderId, win32::kDetailsId})
            if (::GetDlgItem(box, id)) offered.push_back(id);
    };
    Click(1013);
    ASSERT_TRUE(PumpUntil([&] { return !main.Busy(); }));
    win32::SetPathOpener(nullptr);
    ASSERT_EQ(watcher.Seen().size(), 1u);
    EXPECT_EQ(ToUtf8(watcher.Seen()[0].caption), "转换完成");
    EXPECT_EQ(offered, std::vector<int>{win32::kOpenFolderId});  // no merged file, no merge log
    EXPECT_EQ(opened, std::vector<std::u16string>{folder});
    EXPECT_EQ(GetEntryType(folder + u"插图.pdf"), EntryType::File);
}

// It opens at 780 x 612 and can be enlarged: the list takes the extra room,
// the rows below it stay at the bottom; it cannot be made smaller.
TEST_F(WindowTest, WindowGrowsWithItsList) {
    Open();
    EXPECT_EQ(::GetWindowLongW(window, GWL_STYLE) & (WS_THICKFRAME | WS_MAXIMIZEBOX), WS_THICKFRAME | WS_MAXIMIZEBOX);
    RECT client{};
    ::GetClientRect(window, &client);
    EXPECT_EQ(client.right, 780);
    EXPECT_EQ(client.bottom, 612);
    RECT outer{0, 0, 1100, 832};
    ::AdjustWindowRectEx(&outer, win32::kWindowStyle, FALSE, 0);
    ::SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    ::GetClientRect(window, &client);
    ASSERT_EQ(client.right, 1100);
    ASSERT_EQ(client.bottom, 832);
    const struct {
        int id;
        RECT place;
    } grown[] = {{1002, {10, 12, 98, 40}},     {1001, {10, 50, 1070, 670}},  {1010, {10, 682, 100, 706}},
                 {1013, {420, 680, 560, 710}}, {1021, {596, 720, 770, 744}}, {1014, {10, 754, 1070, 776}},
                 {1015, {10, 778, 1070, 800}}};
    for (const auto& control : grown) {
        const RECT place = PlaceInParent(Control(control.id));
        EXPECT_EQ(place.left, control.place.left) << control.id;
        EXPECT_EQ(place.top, control.place.top) << control.id;
        EXPECT_EQ(place.right, control.place.right) << control.id;
        EXPECT_EQ(place.bottom, control.place.bottom) << control.id;
    }
    ::SetWindowPos(window, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    ::GetClientRect(window, &client);
    EXPECT_EQ(client.right, 780);
    EXPECT_EQ(client.bottom, 612);
    // The drop-down lists move with the bottom row too.
    EXPECT_EQ(PlaceInParent(Control(1020)).top, 500);
}

std::vector<std::u16string> ComboItems(HWND combo) {
    std::vector<std::u16string> items;
    const LRESULT count = ::SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) {
        std::wstring text(static_cast<std::size_t>(::SendMessageW(combo, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
        ::SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
        items.push_back(U16(text.c_str()));
    }
    return items;
}

// The row of the output settings shows the saved options and hands them to
// the job: the paper's three sizes, the output place, the duplex box that
// counts only when merging.
TEST_F(WindowTest, OutputSettingsRowShowsAndGivesTheOptions) {
    AppSettings settings;
    settings.options.merge = true;
    settings.options.paperSize = PaperSize::Letter;
    settings.options.outputFolder = folder + u"输出";
    settings.options.oddStart = true;
    win32::MainWindow& main = Open(settings);
    HWND paper = Control(1018), place = Control(1020);
    EXPECT_EQ(ComboItems(paper), (std::vector<std::u16string>{u"原始尺寸", u"A4", u"Letter"}));
    EXPECT_EQ(::SendMessageW(paper, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(ComboItems(place), (std::vector<std::u16string>{u"源文件旁", folder + u"输出", u"选择文件夹…"}));
    EXPECT_EQ(::SendMessageW(place, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(::SendMessageW(Control(1021), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(::IsWindowEnabled(Control(1021)));
    EXPECT_EQ(main.Options(), settings.options);

    // 源文件旁 picked as a user picks it: the list reports the change.
    ::SendMessageW(place, CB_SETCURSEL, 0, 0);
    ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(1020, CBN_SELCHANGE), reinterpret_cast<LPARAM>(place));
    ::SendMessageW(paper, CB_SETCURSEL, 1, 0);
    Click(1010);  // merging off: the duplex box is locked
    EXPECT_FALSE(::IsWindowEnabled(Control(1021)));
    const JobOptions chosen = main.Options();
    EXPECT_TRUE(chosen.outputFolder.empty());
    EXPECT_EQ(chosen.paperSize, PaperSize::A4);
    EXPECT_EQ(ComboItems(place).size(), 3u);  // the folder stays on offer
}

// The list's context menu: its items from the window controller's table,
// offered as the pointer's row, the selection and the list allow; its
// commands reach the controller.
TEST_F(WindowTest, ListMenuOffersAndOrders) {
    HMENU menu = win32::MakeListMenu(-1, false, 1);
    ASSERT_NE(menu, nullptr);
    std::vector<std::u16string> items, enabled;
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        wchar_t text[64] = {};
        if (::GetMenuStringW(menu, i, text, 64, MF_BYPOSITION) == 0) continue;  // a separator
        items.push_back(U16(text));
        if (!(::GetMenuState(menu, i, MF_BYPOSITION) & MF_GRAYED)) enabled.push_back(U16(text));
    }
    ::DestroyMenu(menu);
    EXPECT_EQ(items, (std::vector<std::u16string>{u"打开", u"打开所在文件夹", u"移除", u"置顶", u"置底", u"按名称排序",
                                                  u"按修改时间排序", u"倒序"}));
    EXPECT_TRUE(enabled.empty());

    AppSettings settings;
    for (const char16_t* name : {u"/d/p10.pdf", u"/c/P2.pdf", u"/a/p1.pdf"}) settings.files.push_back(name);
    Open(settings);
    HWND list = Control(1001);
    ::SendMessageW(list, LB_SETSEL, TRUE, 0);
    ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(kMenuSortByName, 0), 0);
    EXPECT_EQ(Rows(list), (std::vector<std::u16string>{u"/a/p1.pdf", u"/c/P2.pdf", u"/d/p10.pdf"}));
    EXPECT_EQ(SelectedRows(list), std::vector<int>{2});
    EXPECT_EQ(Status(), u"已按名称排序，列表共 3 个");
    ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(kMenuReverse, 0), 0);
    EXPECT_EQ(Rows(list).front(), u"/d/p10.pdf");
}

// Each control explains itself in its tooltip, the new settings included;
// the convert button's says how to cancel while a job runs.
TEST_F(WindowTest, ControlsHaveTheirTooltips) {
    win32::MainWindow& main = Open();
    auto tipOf = [&](int id) {
        NMTTDISPINFOW info{};
        info.hdr.hwndFrom = main.Tips();
        info.hdr.idFrom = reinterpret_cast<UINT_PTR>(Control(id));
        info.hdr.code = TTN_GETDISPINFOW;
        ::SendMessageW(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
        return info.lpszText ? U16(info.lpszText) : std::u16string();
    };
    for (int id : {1002, 1010, 1013, 1018, 1020, 1021}) EXPECT_EQ(tipOf(id), ToolTipOf(static_cast<ControlId>(id))) << id;
    EXPECT_NE(tipOf(1018).find(u"10 毫米"), std::u16string::npos);
    EXPECT_TRUE(tipOf(1014).empty());
    EXPECT_GE(::SendMessageW(main.Tips(), TTM_GETTOOLCOUNT, 0, 0), static_cast<LRESULT>(std::size(kControlToolTips)));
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

// A saved place is used only when the whole title bar lies on a monitor.
TEST(WindowPlace, SavedPlaceOnlyWithTheTitleBarOnAMonitor) {
    if (NoDisplay()) GTEST_SKIP() << kNoDisplay;
    const SIZE outer = win32::OuterWindowSize();
    RECT frame{0, 0, 780, 612};
    ::AdjustWindowRectEx(&frame, win32::kWindowStyle, FALSE, 0);
    EXPECT_EQ(outer.cx, frame.right - frame.left);
    EXPECT_EQ(outer.cy, frame.bottom - frame.top);

    const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    const struct {
        const char* what;
        bool valid;
        int left, top;
        bool used;
    } cases[] = {
        {"nothing saved", false, 40, 30, false},
        {"on the screen", true, 40, 30, true},
        {"title bar half off the right edge", true, screenWidth - outer.cx / 2, 30, false},
        {"title bar above the screen", true, 40, -10, false},
        {"where a minimised window sits", true, -32000, -32000, false},
        {"absurd", true, INT32_MAX - 10, 0, false},
    };
    for (const auto& c : cases) {
        AppSettings settings;
        settings.valid = c.valid;
        settings.left = c.left;
        settings.top = c.top;
        const POINT place = win32::WindowPosition(settings, outer);
        EXPECT_EQ(place.x, c.used ? c.left : CW_USEDEFAULT) << c.what;
        EXPECT_EQ(place.y, c.used ? c.top : CW_USEDEFAULT) << c.what;
    }
}
