// The OLE drop targets of the main window, called as OLE calls them: a
// shell file list tints the list while it hovers and arrives as one message
// with every path in the shell's order; anything else is refused.
#include <gtest/gtest.h>

#include "app/win32/drop_target.h"
#include "app/win32/window_messages.h"
#include "filelist/path_helpers.h"
#include "file_drop_data.h"
#include "window_fixture.h"

using namespace quillet;
using namespace quillet::test;

namespace {

// What the window answers the list box's WM_CTLCOLORLISTBOX with: the text
// background and the brush's colour.
std::pair<COLORREF, COLORREF> ListColours(HWND window, HWND list) {
    HDC dc = ::CreateCompatibleDC(nullptr);
    auto brush = reinterpret_cast<HBRUSH>(
        ::SendMessageW(window, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(list)));
    const COLORREF background = ::GetBkColor(dc);
    ::DeleteDC(dc);
    LOGBRUSH logBrush{};
    ::GetObjectW(brush, sizeof logBrush, &logBrush);
    return {background, logBrush.lbColor};
}

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kLightYellow = RGB(255, 255, 200);

// The paths of the WM_APP_FILES_DROPPED waiting in the queue, if one is.
std::optional<std::vector<std::u16string>> QueuedDrop(HWND window) {
    MSG message;
    if (!::PeekMessageW(&message, window, win32::WM_APP_FILES_DROPPED, win32::WM_APP_FILES_DROPPED, PM_NOREMOVE))
        return std::nullopt;
    return *reinterpret_cast<const std::vector<std::u16string>*>(message.lParam);
}

}  // namespace

TEST_F(WindowTest, FileDragTintsTheListAndTheDropPostsEveryPath) {
    const std::u16string a = Make(u"a.pdf"), b = Make(u"b.jpg"), c = Make(u"c.txt");
    ASSERT_TRUE(MakeFolder(folder + u"子文件夹"));
    Make(u"子文件夹\\d.pdf");
    Make(u"子文件夹\\x.zip");
    const std::u16string sub = folder + u"子文件夹";
    const std::u16string d = PathJoin(sub, u"d.pdf");  // as the folder scan names it
    win32::MainWindow& main = Open();
    HWND list = Control(1001);

    for (IDropTarget* target : {main.Drops().ListTarget(), main.Drops().WindowTarget()}) {
        ASSERT_NE(target, nullptr);
        DropData* data = DropData::Files({c, sub, a, b});
        DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
        EXPECT_EQ(target->DragEnter(data, MK_LBUTTON, POINTL{5, 5}, &effect), S_OK);
        EXPECT_EQ(effect, DROPEFFECT_COPY);
        EXPECT_TRUE(main.DropHighlight());
        EXPECT_EQ(ListColours(window, list), std::make_pair(kLightYellow, kLightYellow));
        effect = DROPEFFECT_MOVE;
        EXPECT_EQ(target->DragOver(MK_LBUTTON, POINTL{6, 6}, &effect), S_OK);
        EXPECT_EQ(effect, DROPEFFECT_COPY);
        EXPECT_EQ(target->DragLeave(), S_OK);
        EXPECT_FALSE(main.DropHighlight());
        EXPECT_EQ(ListColours(window, list), std::make_pair(kWhite, kWhite));

        effect = DROPEFFECT_COPY;
        target->DragEnter(data, MK_LBUTTON, POINTL{5, 5}, &effect);
        EXPECT_EQ(target->Drop(data, 0, POINTL{5, 5}, &effect), S_OK);
        EXPECT_EQ(effect, DROPEFFECT_COPY);
        EXPECT_FALSE(main.DropHighlight());
        EXPECT_EQ(QueuedDrop(window), (std::vector<std::u16string>{c, sub, a, b}));
        data->Release();
        Pump();
    }
    // The drop's own order, the folder's convertible file in its place.
    EXPECT_EQ(Rows(list), (std::vector<std::u16string>{c, d, a, b}));
    EXPECT_EQ(Status(), u"没有新增文件（已在列表中，或不是支持的类型）");  // the second drop added nothing
}

// Text from a browser, no data at all, or an empty file list: no copy
// effect, no tint, nothing posted.
TEST_F(WindowTest, AnythingButAFileListIsRefused) {
    win32::MainWindow& main = Open();
    IDropTarget* target = main.Drops().ListTarget();
    ASSERT_NE(target, nullptr);
    DropData* text = DropData::Text(u"https://example.org/图.png");
    DropData* none = DropData::Files({});
    for (DropData* data : {text, static_cast<DropData*>(nullptr)}) {
        DWORD effect = DROPEFFECT_COPY;
        EXPECT_EQ(target->DragEnter(data, 0, POINTL{}, &effect), S_OK);
        EXPECT_EQ(effect, DROPEFFECT_NONE);
        EXPECT_FALSE(main.DropHighlight());
        effect = DROPEFFECT_COPY;
        EXPECT_EQ(target->DragOver(0, POINTL{}, &effect), S_OK);
        EXPECT_EQ(effect, DROPEFFECT_NONE);
        effect = DROPEFFECT_COPY;
        EXPECT_EQ(target->Drop(data, 0, POINTL{}, &effect), S_OK);
        EXPECT_EQ(effect, DROPEFFECT_NONE);
    }
    EXPECT_EQ(text->fetched, 0);

    DWORD effect = DROPEFFECT_COPY;
    target->DragEnter(none, 0, POINTL{}, &effect);
    EXPECT_EQ(effect, DROPEFFECT_COPY);  // it is a file list, if an empty one
    EXPECT_EQ(target->Drop(none, 0, POINTL{}, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_FALSE(main.DropHighlight());
    EXPECT_FALSE(QueuedDrop(window).has_value());

    // No effect to answer in: nothing happens.
    EXPECT_EQ(target->DragEnter(none, 0, POINTL{}, nullptr), E_POINTER);
    EXPECT_FALSE(main.DropHighlight());
    EXPECT_EQ(target->DragOver(0, POINTL{}, nullptr), E_POINTER);
    EXPECT_EQ(target->Drop(none, 0, POINTL{}, nullptr), E_POINTER);
    text->Release();
    none->Release();
    Pump();
    EXPECT_EQ(Status(), u"就绪：拖入文件或点击“添加文件”");
}

// A file list that cannot be fetched, or a window gone before the drop:
// nothing is posted and the effect is none.
TEST_F(WindowTest, DropThatCannotBeDelivered) {
    const std::u16string a = Make(u"a.pdf");
    win32::MainWindow& main = Open();
    DropData* data = DropData::Files({a});
    data->refuseData = true;
    DWORD effect = DROPEFFECT_COPY;
    EXPECT_EQ(main.Drops().WindowTarget()->Drop(data, 0, POINTL{}, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_FALSE(QueuedDrop(window).has_value());

    data->refuseData = false;
    HWND gone = ::CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ::DestroyWindow(gone);
    auto* orphan = new win32::OrvelDropTarget(gone, {});
    effect = DROPEFFECT_COPY;
    EXPECT_EQ(orphan->Drop(data, 0, POINTL{}, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_EQ(data->fetched, 1);
    orphan->Release();
    data->Release();
}

TEST_F(WindowTest, DroppedFolderWithoutConvertibleFiles) {
    ASSERT_TRUE(MakeFolder(folder + u"杂项"));
    Make(u"杂项\\x.zip");
    ASSERT_TRUE(MakeFolder(folder + u"杂项\\更深"));
    Make(u"杂项\\更深\\a.jpg");
    Open();
    win32::PostOwned(window, win32::WM_APP_FILES_DROPPED,
                     new std::vector<std::u16string>{folder + u"杂项", folder + u"不存在.pdf"});
    Pump();
    EXPECT_EQ(Status(), u"拖入的内容里没有可转换的文件（支持 jpg/jpeg/png/bmp/gif/tif/tiff、doc/docx/rtf/txt、ppt/pptx、pdf）");
    EXPECT_TRUE(Rows(Control(1001)).empty());
}

TEST(DropTarget, QueryInterface) {
    auto* target = new win32::OrvelDropTarget(nullptr, {});
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(target->QueryInterface(IID_IDataObject, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(target->QueryInterface(IID_IDropTarget, nullptr), E_POINTER);
    for (REFIID id : {IID_IUnknown, IID_IDropTarget}) {
        ASSERT_EQ(target->QueryInterface(id, &out), S_OK);
        EXPECT_EQ(out, static_cast<IDropTarget*>(target));
        EXPECT_EQ(static_cast<IUnknown*>(out)->Release(), 1u);
    }
    EXPECT_EQ(target->Release(), 0u);
}

// Both registrations go on the first revocation, with OLE's references and
// the program's own; a second revocation finds nothing to do.
TEST(DropTarget, RevokedOnceAndReleased) {
    if (NoDisplay()) GTEST_SKIP() << kNoDisplay;
    ::OleInitialize(nullptr);
    HWND host = ::CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPED, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    HWND list = ::CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD, 0, 0, 100, 100, host, nullptr, nullptr, nullptr);
    win32::DropTargets drops;
    ASSERT_TRUE(drops.Register(host, list, {}));
    IDropTarget* onWindow = drops.WindowTarget();
    IDropTarget* onList = drops.ListTarget();
    ASSERT_NE(onWindow, nullptr);
    ASSERT_NE(onList, nullptr);
    EXPECT_EQ(::RegisterDragDrop(list, onList), DRAGDROP_E_ALREADYREGISTERED);
    onWindow->AddRef();
    onList->AddRef();
    drops.Revoke(host);
    EXPECT_EQ(drops.WindowTarget(), nullptr);
    EXPECT_EQ(drops.ListTarget(), nullptr);
    EXPECT_EQ(::RevokeDragDrop(host), DRAGDROP_E_NOTREGISTERED);
    EXPECT_EQ(::RevokeDragDrop(list), DRAGDROP_E_NOTREGISTERED);
    drops.Revoke(host);
    EXPECT_EQ(onWindow->Release(), 0u);  // only the test's reference was left
    EXPECT_EQ(onList->Release(), 0u);
    ::DestroyWindow(host);
}

// Without OLE on the thread no registration succeeds: the status line says
// that files cannot be dragged in.
TEST_F(WindowTest, RegistrationFailureIsReported) {
    std::thread([] {
        const AppSettings settings;
        HWND window = win32::CreateMainWindow(Instance(), win32::WindowSetup{Font(), &settings});
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(win32::MainWindow::Of(window)->Drops().WindowTarget(), nullptr);
        EXPECT_EQ(win32::MainWindow::Of(window)->Drops().ListTarget(), nullptr);
        EXPECT_EQ(TextOf(::GetDlgItem(window, 1014)), u"拖放注册失败（无法从资源管理器拖入），请改用“添加文件”按钮。");
        ::DestroyWindow(window);
    }).join();
}
