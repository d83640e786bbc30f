#include "app/win32/main_window.h"

#include "app/about_text.h"
#include "app/win32/file_dialogs.h"
#include "app/win32/window_messages.h"
#include "app/win32/window_reporter.h"
#include "filelist/path_helpers.h"
#include "job/conversion_worker.h"
#include "platform/files.h"
#include "platform/win32/win32_path.h"

namespace quillet::win32 {
namespace {

constexpr COLORREF kListWhite = RGB(255, 255, 255);
constexpr COLORREF kListHighlight = RGB(255, 255, 200);  // light yellow while a drag hovers
constexpr int kTextBufferLength = 512;                   // the merge name: at most 511 characters

std::u16string ControlText(HWND control) {
    wchar_t buffer[kTextBufferLength] = {};
    if (control) ::GetWindowTextW(control, buffer, kTextBufferLength);
    return FromWide(buffer);
}

bool IsChecked(HWND control) {
    return control && ::SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetTopmost(HWND window, bool on) {
    ::SetWindowPos(window, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace

MainWindow* MainWindow::Of(HWND window) {
    return reinterpret_cast<MainWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT CALLBACK MainWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = new MainWindow(window);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    MainWindow* self = Of(window);
    if (message == WM_CREATE && self) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        const auto* setup = static_cast<const WindowSetup*>(create->lpCreateParams);
        self->OnCreate(create->hInstance, setup ? *setup : WindowSetup{});
        return 0;
    }
    if (message == WM_NCDESTROY) {
        const LRESULT result = ::DefWindowProcW(window, message, wParam, lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        delete self;
        return result;
    }
    return self ? self->Handle(message, wParam, lParam) : ::DefWindowProcW(window, message, wParam, lParam);
}

MainWindow::MainWindow(HWND window)
    : window_(window), reporter_(std::make_unique<WindowReporter>(window)) {}

MainWindow::~MainWindow() {
    // Closing is refused while a job runs; a window destroyed anyway stops
    // the job at its next safe point, whose posts then find no window.
    if (worker_.joinable()) {
        cancel_.Cancel();
        worker_.join();
    }
    drops_.Revoke(window_);
    if (normalBrush_) ::DeleteObject(normalBrush_);
    if (highlightBrush_) ::DeleteObject(highlightBrush_);
}

LRESULT MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND: OnCommand(LOWORD(wParam)); return 0;
        case WM_CTLCOLORLISTBOX: return ListBackground(reinterpret_cast<HDC>(wParam));
        case WM_SYSCOMMAND:
            if (OnSystemCommand(wParam)) return 0;
            return ::DefWindowProcW(window_, message, wParam, lParam);
        case WM_CLOSE: OnClose(); return 0;
        case WM_DESTROY:
            drops_.Revoke(window_);
            ::PostQuitMessage(0);
            return 0;
        case WM_APP_PROGRESS: OnProgress(lParam); return 0;
        case WM_APP_JOB_DONE: OnJobDone(lParam); return 0;
        case WM_APP_FILES_DROPPED: OnFilesDropped(lParam); return 0;
        default: return ::DefWindowProcW(window_, message, wParam, lParam);
    }
}

void MainWindow::OnCreate(HINSTANCE instance, const WindowSetup& setup) {
    normalBrush_ = ::CreateSolidBrush(kListWhite);
    highlightBrush_ = ::CreateSolidBrush(kListHighlight);
    controls_ = CreateControls(window_, instance, setup.font);
    view_.Attach(controls_.Handle(kListBox), controls_.Handle(kStatusLine));
    AddAboutToSystemMenu();

    if (!drops_.Register(window_, controls_.Handle(kListBox), [this](bool on) { SetDropHighlight(on); }))
        SetStatus(u"拖放注册失败（无法从资源管理器拖入），请改用“添加文件”按钮。");
    if (setup.settings) ApplySettings(*setup.settings);
}

void MainWindow::AddAboutToSystemMenu() {
    HMENU menu = ::GetSystemMenu(window_, FALSE);
    if (!menu) return;
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_STRING, kAboutSystemCommand, Wide(AboutCaption() + u"(&A)").c_str());
}

bool MainWindow::OnSystemCommand(WPARAM command) {
    if ((command & 0xFFF0) != kAboutSystemCommand) return false;
    ShowMessage(Wide(AboutText()).c_str(), Wide(AboutCaption()).c_str(), MB_ICONINFORMATION);
    return true;
}

void MainWindow::ApplySettings(const AppSettings& settings) {
    if (settings.mergePdf) ::SendMessageW(controls_.Handle(kMergeCheck), BM_SETCHECK, BST_CHECKED, 0);
    if (settings.alwaysOnTop) {
        ::SendMessageW(controls_.Handle(kAlwaysOnTopCheck), BM_SETCHECK, BST_CHECKED, 0);
        SetTopmost(window_, true);
    }
    if (!settings.mergeName.empty()) SetText(controls_.Handle(kMergeNameEdit), settings.mergeName);
    if (settings.files.empty()) return;
    // As saved: not sorted, kinds not tested, repeats dropped.
    for (const std::u16string& path : settings.files) list_.AppendRestored(path);
    view_.RefreshListBox();
    SetStatus(FormatText(u"已恢复上次的 %d 个文件（如不需要，点“清空列表”）", {static_cast<long long>(list_.Size())}));
}

void MainWindow::SetStatus(const std::u16string& text) { SetText(controls_.Handle(kStatusLine), text); }

void MainWindow::ShowMessage(const wchar_t* text, const wchar_t* caption, UINT icon) const {
    ::MessageBoxW(window_, text, caption, icon);
}

// The list commands do not look at the busy flag: a running job works on a
// copy of the list.
void MainWindow::OnCommand(int id) {
    switch (id) {
        case kAddFilesButton: AddFilesDialog(); break;
        case kAddFolderButton: AddFolderDialog(); break;
        case kRemoveButton: view_.RemoveSelected(); break;
        case kClearButton: view_.ClearList(); break;
        case kUpButton: view_.MoveSelected(MoveDirection::Up); break;
        case kDownButton: view_.MoveSelected(MoveDirection::Down); break;
        case kTopButton: view_.MoveSelected(MoveDirection::Top); break;
        case kBottomButton: view_.MoveSelected(MoveDirection::Bottom); break;
        case kConvertButton: StartConversion(); break;
        case kAlwaysOnTopCheck: ApplyAlwaysOnTop(); break;
        default: break;  // the merge options are read when a job starts and when the window closes
    }
}

void MainWindow::AddFilesDialog() {
    const std::vector<std::u16string> files = AskForFiles(window_);
    if (!files.empty()) view_.AddAndReport(files);
}

void MainWindow::AddFolderDialog() {
    const std::optional<std::u16string> folder = AskForFolder(window_);
    if (!folder) return;
    std::vector<std::u16string> batch;
    ScanFolder(*folder, batch);
    if (batch.empty()) {
        ShowMessage(L"该文件夹中没有可转换的文件。", L"提示", MB_ICONINFORMATION);
        return;
    }
    view_.AddAndReport(batch);
}

void MainWindow::ApplyAlwaysOnTop() { SetTopmost(window_, IsChecked(controls_.Handle(kAlwaysOnTopCheck))); }

void MainWindow::StartConversion() {
    if (busy_) return;
    if (list_.Empty()) {
        ShowMessage(L"请先添加需要转换的文件！", L"提示", MB_ICONWARNING);
        return;
    }
    auto job = std::make_unique<ConvertJob>();
    job->mergeName = ControlText(controls_.Handle(kMergeNameEdit));
    job->merge = ::IsDlgButtonChecked(window_, kMergeCheck) == BST_CHECKED;
    job->files = list_.Entries();

    busy_ = true;
    HWND convert = controls_.Handle(kConvertButton);
    ::EnableWindow(convert, FALSE);
    SetStatus(u"正在处理，请稍候...");
    if (worker_.joinable()) worker_.join();  // a finished job's thread
    if (!StartConversionThread(job, *reporter_, worker_, cancel_)) {
        busy_ = false;
        ::EnableWindow(convert, TRUE);
        ShowMessage(L"无法创建工作线程。", L"错误", MB_ICONERROR);
    }
}

LRESULT MainWindow::ListBackground(HDC dc) const {
    ::SetBkColor(dc, dropHighlight_ ? kListHighlight : kListWhite);
    return reinterpret_cast<LRESULT>(dropHighlight_ ? highlightBrush_ : normalBrush_);
}

void MainWindow::SetDropHighlight(bool on) {
    dropHighlight_ = on;
    if (HWND list = controls_.Handle(kListBox)) ::InvalidateRect(list, nullptr, TRUE);
}

void MainWindow::OnClose() {
    if (busy_) {
        ShowMessage(L"正在转换，请稍候...", L"提示", MB_ICONINFORMATION);
        return;
    }
    SaveSettings(Snapshot());
    drops_.Revoke(window_);
    ::DestroyWindow(window_);
}

SettingsSnapshot MainWindow::Snapshot() const {
    SettingsSnapshot state;
    RECT rect{};
    state.rectValid = ::GetWindowRect(window_, &rect) != 0;
    state.left = rect.left;
    state.top = rect.top;
    state.mergePdf = IsChecked(controls_.Handle(kMergeCheck));
    state.alwaysOnTop = IsChecked(controls_.Handle(kAlwaysOnTopCheck));
    state.mergeName = ControlText(controls_.Handle(kMergeNameEdit));
    state.files = list_.Entries();
    return state;
}

void MainWindow::OnProgress(LPARAM lParam) {
    if (auto text = TakeOwned<std::u16string>(lParam)) SetStatus(*text);
}

void MainWindow::OnJobDone(LPARAM lParam) {
    if (auto text = TakeOwned<std::u16string>(lParam)) {
        const std::size_t lineFeed = text->find(u'\n');
        const std::u16string title = lineFeed == std::u16string::npos ? u"完成" : text->substr(0, lineFeed);
        const std::u16string body = lineFeed == std::u16string::npos ? *text : text->substr(lineFeed + 1);
        SetStatus(u"就绪");
        ShowMessage(Wide(body).c_str(), Wide(title).c_str(), MB_ICONINFORMATION);
    }
    // The worker posted this as its last act; its thread is ending.
    if (worker_.joinable()) worker_.join();
    busy_ = false;
    ::EnableWindow(controls_.Handle(kConvertButton), TRUE);
}

void MainWindow::OnFilesDropped(LPARAM lParam) {
    auto paths = TakeOwned<std::vector<std::u16string>>(lParam);
    if (!paths) return;
    std::vector<std::u16string> batch;
    for (const std::u16string& path : *paths) {
        const EntryType type = GetEntryType(path);
        if (type == EntryType::None) continue;
        if (type == EntryType::Directory)
            ScanFolder(path, batch);
        else
            batch.push_back(path);
    }
    paths.reset();
    if (batch.empty()) {
        SetStatus(u"拖入的内容里没有可转换的文件（支持 jpg/jpeg/png/bmp/gif/tif/tiff、doc/docx/rtf/txt、ppt/pptx、pdf）");
        return;
    }
    view_.AddAndReport(batch);
}

}  // namespace quillet::win32
