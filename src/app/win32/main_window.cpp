/*
 * Window messages become controller calls here, and the controller's view calls become changes to
 * the Win32 controls. Procedure creates the MainWindow at WM_NCCREATE and deletes it at
 * WM_NCDESTROY; between the two, Handle distributes the messages. Job progress, job results and
 * dropped files arrive as posted messages. The controls themselves hold the options: Options reads
 * them when a conversion starts or the settings are saved. ShowJob is the one place that derives
 * enabled states, button text and progress bar from the controller's JobLook, and it ends by
 * laying the window out.
 */
#include "app/win32/main_window.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "app/about_text.h"
#include "app/win32/file_dialogs.h"
#include "app/win32/list_box_view.h"
#include "app/win32/list_menu.h"
#include "app/win32/path_opener.h"
#include "app/win32/summary_dialog.h"
#include "app/win32/window_messages.h"
#include "platform/win32/win32_path.h"
#include "window/option_table.h"
#include "window/window_layout.h"

namespace quillet::win32 {
namespace {

constexpr COLORREF kListWhite = RGB(255, 255, 255);
constexpr COLORREF kListHighlight = RGB(255, 255, 200);  // light yellow while a drag hovers
// Together with the procedure's address this identifies the subclass on the list box.
constexpr UINT_PTR kListSubclass = 1;

// The length excludes the closing zero, so the buffer has one unit more and is cut back
// afterwards. A null control reads as empty text.
std::u16string ControlText(HWND control) {
    if (!control) return {};
    const int length = ::GetWindowTextLengthW(control);
    std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
    ::GetWindowTextW(control, buffer.data(), length + 1);
    buffer.resize(static_cast<std::size_t>(length));
    return FromWide(buffer);
}

// A control that could not be created counts as not ticked.
bool IsChecked(HWND control) { return control && ::SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// The zero position and size are ignored because of the flags; only the stacking order changes,
// and the window is not activated.
void SetTopmost(HWND window, bool on) {
    ::SetWindowPos(window, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Place(HWND control, const Rect& place) {
    if (control) ::MoveWindow(control, place.x, place.y, place.width, place.height, TRUE);
}

// The control copies each string, so the temporary from Wide may end with its statement.
// CB_SETCURSEL sends no CBN_SELCHANGE, so filling a box is not mistaken for a user's choice.
void FillComboBox(HWND combo, const std::vector<std::u16string>& items, int selected) {
    if (!combo) return;
    ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (const std::u16string& item : items)
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
    ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// A missing box and a box without a selection both give -1, the value of CB_ERR.
int ComboSelection(HWND combo) {
    return combo ? static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0)) : -1;
}

const ControlEntry& EntryOf(ControlId id) {
    for (const ControlEntry& entry : kControls)
        if (entry.id == id) return entry;
    // An id that is not in the table falls back to the first entry, so that a reference can always
    // be returned.
    return kControls.front();
}

UINT IconStyle(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::Information: return MB_ICONINFORMATION;
        case BoxIcon::Warning: return MB_ICONWARNING;
        case BoxIcon::Error: return MB_ICONERROR;
        case BoxIcon::Question: return MB_ICONQUESTION;
    }
    return 0;
}

// The list box's own procedure, watched for the pointer moving to another
// row: the tooltip then asks for that row's text again.
LRESULT CALLBACK ListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    if (message == WM_MOUSEMOVE) {
        auto* window = reinterpret_cast<MainWindow*>(data);
        static thread_local int lastRow = -1;  // one main window per thread
        const int row = ListRowAt(list, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        // Moves within one row send nothing; -1 stands for the area outside the rows, so leaving a
        // row also counts as a change.
        if (row != lastRow && window) {
            lastRow = row;
            ::SendMessageW(window->Tips(), TTM_UPDATE, 0, 0);
        }
    }
    return ::DefSubclassProc(list, message, wParam, lParam);
}

}  // namespace

// Null before WM_NCCREATE has stored the object and again after WM_NCDESTROY has cleared it.
MainWindow* MainWindow::Of(HWND window) {
    return reinterpret_cast<MainWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The object lives exactly as long as the window handle can receive its messages. WM_NCCREATE
// stores it and then goes on to Handle, whose default branch lets DefWindowProcW approve the
// creation.
LRESULT CALLBACK MainWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = new MainWindow(window);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    MainWindow* self = Of(window);
    if (message == WM_CREATE && self) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // The creation parameter is read only during WM_CREATE; when it is null, a default
        // WindowSetup takes its place.
        const auto* setup = static_cast<const WindowSetup*>(create->lpCreateParams);
        self->OnCreate(create->hInstance, setup ? *setup : WindowSetup{});
        return 0;
    }
    if (message == WM_NCDESTROY) {
        // The default handling runs first, while the object still exists. The pointer is cleared
        // before the delete, so that a later message finds null rather than a dead object.
        const LRESULT result = ::DefWindowProcW(window, message, wParam, lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        delete self;
        return result;
    }
    // Windows sends WM_GETMINMAXINFO before WM_NCCREATE for an overlapped window, so messages
    // without an object must be expected.
    return self ? self->Handle(message, wParam, lParam) : ::DefWindowProcW(window, message, wParam, lParam);
}

MainWindow::MainWindow(HWND window) : window_(window), reporter_(window), controller_(*this, reporter_) {}

MainWindow::~MainWindow() {
    // The controller (destroyed after this body) stops a running job first;
    // its remaining posts then find no window.
    drops_.Revoke(window_);
    // Having no owner, the tooltip is not destroyed along with the main window.
    if (tips_) ::DestroyWindow(tips_);
    if (normalBrush_) ::DeleteObject(normalBrush_);
    if (highlightBrush_) ::DeleteObject(highlightBrush_);
}

LRESULT MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND: OnCommand(LOWORD(wParam), HIWORD(wParam)); return 0;
        case WM_CONTEXTMENU: OnContextMenu(reinterpret_cast<HWND>(wParam), lParam); return 0;
        case WM_NOTIFY: return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
        case WM_CTLCOLORLISTBOX: return ListBackground(reinterpret_cast<HDC>(wParam));
        case WM_SIZE: LayOut(); return 0;
        case WM_GETMINMAXINFO: {
            // Not smaller than the table's 780 x 612.
            RECT outer{0, 0, kClientWidth, kClientHeight};
            ::AdjustWindowRectEx(&outer, kWindowStyle, FALSE, 0);
            auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
            // AdjustWindowRectEx grows the rectangle outwards, so left and top turn negative. With
            // side borders of 8 pixels it runs from -8 to 788, which makes a minimum width of 796.
            limits->ptMinTrackSize = POINT{outer.right - outer.left, outer.bottom - outer.top};
            return 0;
        }
        case WM_SYSCOMMAND:
            // Commands other than the About item must reach DefWindowProcW, or moving, sizing and
            // closing from the system menu would stop working.
            if (OnSystemCommand(wParam)) return 0;
            return ::DefWindowProcW(window_, message, wParam, lParam);
        case WM_CLOSE: OnClose(); return 0;
        case WM_DESTROY:
            // OnClose has already revoked on the usual path; this serves a window destroyed in
            // another way, while its handle is still valid.
            drops_.Revoke(window_);
            ::PostQuitMessage(0);
            return 0;
        case WM_APP_PROGRESS:
            // The three posted messages carry an object in lParam; the controller is called only
            // when TakeOwned yields one.
            if (auto text = TakeOwned<std::u16string>(lParam)) controller_.JobProgress(*text);
            return 0;
        case WM_APP_JOB_DONE:
            if (auto outcome = TakeOwned<JobOutcome>(lParam)) controller_.JobDone(*outcome);
            return 0;
        case WM_APP_FILES_DROPPED:
            if (auto paths = TakeOwned<std::vector<std::u16string>>(lParam)) controller_.FilesDropped(*paths);
            return 0;
        default: return ::DefWindowProcW(window_, message, wParam, lParam);
    }
}

// The order matters: the controls must exist before tooltips, drop targets and combo box items can
// refer to them, and the items must be in place before saved choices are selected. The final
// ShowJob brings enabled states and layout into line with whatever was restored.
void MainWindow::OnCreate(HINSTANCE instance, const WindowSetup& setup) {
    font_ = setup.font;
    // Made once and kept, because WM_CTLCOLORLISTBOX hands a brush to the system without giving up
    // ownership; the destructor deletes both.
    normalBrush_ = ::CreateSolidBrush(kListWhite);
    highlightBrush_ = ::CreateSolidBrush(kListHighlight);
    controls_ = CreateControls(window_, instance, setup.font);
    // Created without WS_VISIBLE, so it stays hidden until ShowJob sees a running job. The size of
    // 10 by 10 is a placeholder that LayOut replaces.
    bar_ = ::CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD, 0, 0, 10, 10, window_, nullptr, instance, nullptr);
    if (bar_ && font_) ::SendMessageW(bar_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    HWND list = controls_.Handle(kListBox);
    // Without an owner: a tooltip owned by the window would take the
    // window's place in the topmost order (窗口置顶).
    tips_ = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance,
                              nullptr);
    if (tips_) {
        // Every control with a tooltip asks for its text when it shows
        // (TTN_GETDISPINFOW): the list's rows show their paths, the convert
        // button's text follows the job.
        for (std::size_t i = 0; i < kControls.size(); ++i) {
            HWND control = controls_.all[i];
            // The list is registered even without a table text, since its tips come from the rows.
            if (!control || (kControls[i].id != kListBox && ToolTipOf(kControls[i].id).empty())) continue;
            TOOLINFOW tool{};
            tool.cbSize = sizeof tool;
            // The tool is identified by its control's handle, which OnNotify gets back as idFrom.
            // TTF_SUBCLASS lets the tooltip watch the control's mouse messages itself.
            tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            tool.hwnd = window_;
            tool.uId = reinterpret_cast<UINT_PTR>(control);
            tool.lpszText = LPSTR_TEXTCALLBACKW;
            ::SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        }
        ::SendMessageW(tips_, TTM_SETMAXTIPWIDTH, 0, 1200);
        // Only done when the tooltip exists, because ListProcedure sends its updates there.
        if (list) ::SetWindowSubclass(list, &ListProcedure, kListSubclass, reinterpret_cast<DWORD_PTR>(this));
    }
    for (const ChoiceOption& option : kChoiceOptions) {
        // The first choice is preselected, so each box shows a value even without saved settings.
        std::vector<std::u16string> items;
        for (const PaperChoice& choice : option.choices) items.emplace_back(choice.text);
        FillComboBox(controls_.Handle(option.control), items, 0);
    }
    AddAboutToSystemMenu();

    if (!drops_.Register(window_, list, [this](bool on) { SetDropHighlight(on); }))
        ShowStatus(u"拖放注册失败（无法从资源管理器拖入），请改用“添加文件”按钮。");
    // The options go into the controls first, then the controller restores its own part.
    if (setup.settings) {
        ApplyOptions(*setup.settings);
        controller_.Restore(*setup.settings);
    }
    ShowJob(controller_.Look());
}

void MainWindow::AddAboutToSystemMenu() {
    // FALSE returns this window's own copy of the menu, which may be changed without affecting
    // other windows.
    HMENU menu = ::GetSystemMenu(window_, FALSE);
    if (!menu) return;
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_STRING, kAboutSystemCommand, Wide(AboutCaption() + u"(&A)").c_str());
}

bool MainWindow::OnSystemCommand(WPARAM command) {
    // Windows uses the low four bits of the command internally: 0xF012 masks to 0xF010, SC_MOVE.
    // The About command can therefore match only if its own low four bits are zero.
    if ((command & 0xFFF0) != kAboutSystemCommand) return false;
    ::MessageBoxW(window_, Wide(AboutText()).c_str(), Wide(AboutCaption()).c_str(), MB_ICONINFORMATION);
    return true;
}

// Setting a check or a selection by message sends no WM_COMMAND, so nothing here passes through
// OnCommand. That is why the topmost state has to be applied explicitly as well.
void MainWindow::ApplyOptions(const AppSettings& settings) {
    for (const FlagOption& option : kFlagOptions)
        ::SendMessageW(controls_.Handle(option.control), BM_SETCHECK,
                       settings.options.*option.value ? BST_CHECKED : BST_UNCHECKED, 0);
    // An empty saved text leaves the text the control was created with.
    for (const TextOption& option : kTextOptions)
        if (!(settings.options.*option.value).empty()) SetText(controls_.Handle(option.control), settings.options.*option.value);
    for (const ChoiceOption& option : kChoiceOptions)
        ::SendMessageW(controls_.Handle(option.control), CB_SETCURSEL,
                       static_cast<WPARAM>(ChoiceIndex(option, settings.options.*option.value)), 0);
    for (const FolderOption& option : kFolderOptions) controller_.SetOutputFolder(settings.options.*option.value);
    if (settings.alwaysOnTop) {
        ::SendMessageW(controls_.Handle(kAlwaysOnTopCheck), BM_SETCHECK, BST_CHECKED, 0);
        SetTopmost(window_, true);
    }
}

// Follows the same option tables as ApplyOptions, so an option added to a table is both restored
// and read back. Calling it changes nothing.
JobOptions MainWindow::Options() const {
    JobOptions options;
    for (const FlagOption& option : kFlagOptions) options.*option.value = IsChecked(controls_.Handle(option.control));
    for (const TextOption& option : kTextOptions) options.*option.value = ControlText(controls_.Handle(option.control));
    for (const ChoiceOption& option : kChoiceOptions)
        options.*option.value = ChoiceAt(option, ComboSelection(controls_.Handle(option.control)));
    // The folder is kept by the controller, not in the text of a control.
    for (const FolderOption& option : kFolderOptions) options.*option.value = controller_.OutputFolder();
    return options;
}

void MainWindow::OnCommand(int id, int notification) {
    HWND list = controls_.Handle(kListBox);
    // Menu commands share WM_COMMAND with the controls, so this range must stay contiguous and
    // must not overlap the control ids. The row comes from menuRow_, because the message arrives
    // after the menu has closed.
    if (id >= kMenuOpen && id <= kMenuReverse) {
        controller_.ListMenuChosen(static_cast<ListMenuCommand>(id), menuRow_, SelectedListRows(list));
        return;
    }
    switch (id) {
        case kAddFilesButton: controller_.AddFiles(AskForFiles(window_)); break;
        case kAddFolderButton:
            // A cancelled browser gives no value and leaves the list as it was.
            if (const auto folder = AskForFolder(window_)) controller_.AddFolder(*folder);
            break;
        case kRemoveButton: controller_.RemoveSelected(SelectedListRows(list)); break;
        case kClearButton: controller_.ClearList(); break;
        case kUpButton: controller_.MoveSelected(MoveDirection::Up, SelectedListRows(list)); break;
        case kDownButton: controller_.MoveSelected(MoveDirection::Down, SelectedListRows(list)); break;
        case kTopButton: controller_.MoveSelected(MoveDirection::Top, SelectedListRows(list)); break;
        case kBottomButton: controller_.MoveSelected(MoveDirection::Bottom, SelectedListRows(list)); break;
        case kConvertButton: controller_.ConvertPressed(Options()); break;
        case kAlwaysOnTopCheck: ApplyAlwaysOnTop(); break;
        case kOutputPlaceCombo:
            // A combo box also notifies when it opens, closes or gains focus; only a changed
            // selection counts as a pick.
            if (notification == CBN_SELCHANGE)
                controller_.OutputPlacePicked(ComboSelection(controls_.Handle(kOutputPlaceCombo)));
            break;
        case IDCANCEL: controller_.CancelPressed(); break;  // Esc, through the dialog keys
        default: {
            // An option used with a check box counts only with it ticked.
            bool usedWith = false;
            // A click on a check box that other options depend on must refresh their enabled
            // state, which ShowJob computes.
            for (const FlagOption& option : kFlagOptions) usedWith = usedWith || id == option.usedWith;
            for (const TextOption& option : kTextOptions) usedWith = usedWith || id == option.usedWith;
            if (usedWith) ShowJob(controller_.Look());
            break;
        }
    }
}

// A right click on a row outside the selection selects that row first, as
// the list's own click does; Shift+F10 or the menu key opens the menu at the
// first selected row.
void MainWindow::OnContextMenu(HWND from, LPARAM at) {
    HWND list = controls_.Handle(kListBox);
    // While the list may not be edited no menu opens at all.
    if (!list || from != list || !controller_.Look().ListEnabled()) return;
    POINT screen{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    std::vector<int> selected = SelectedListRows(list);
    int row = -1;
    // The keyboard sends -1 for both coordinates instead of a pointer position.
    if (screen.x == -1 && screen.y == -1) {
        row = selected.empty() ? -1 : selected.front();
        RECT item{};
        // Without a selected row, or when its rectangle cannot be had, the list's client area
        // takes its place and the menu opens at the lower left. The point is in list coordinates
        // until ClientToScreen converts it.
        if (row < 0 || ::SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)) == LB_ERR)
            ::GetClientRect(list, &item);
        screen = POINT{item.left + 8, item.bottom};
        ::ClientToScreen(list, &screen);
    } else {
        POINT client = screen;
        ::ScreenToClient(list, &client);
        row = ListRowAt(list, client);
        if (row >= 0 && std::find(selected.begin(), selected.end(), row) == selected.end()) {
            selected = {row};
            SelectListRows(list, selected, -1);
        }
    }
    // Remembered for OnCommand, which learns only the command's id.
    menuRow_ = row;
    ShowListMenu(window_, screen, row, !selected.empty(), List().Size());
}

void MainWindow::ApplyAlwaysOnTop() { SetTopmost(window_, IsChecked(controls_.Handle(kAlwaysOnTopCheck))); }

// The text background and the returned brush must have the same colour: the first is painted
// behind the row texts, the second fills the rest of the box.
LRESULT MainWindow::ListBackground(HDC dc) const {
    ::SetBkColor(dc, dropHighlight_ ? kListHighlight : kListWhite);
    return reinterpret_cast<LRESULT>(dropHighlight_ ? highlightBrush_ : normalBrush_);
}

// The colour is chosen when the list repaints, so changing the flag needs an invalidation to
// become visible.
void MainWindow::SetDropHighlight(bool on) {
    dropHighlight_ = on;
    if (HWND list = controls_.Handle(kListBox)) ::InvalidateRect(list, nullptr, TRUE);
}

std::u16string MainWindow::ToolTip(HWND control) const {
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        if (controls_.all[i] != control) continue;
        const ControlId id = kControls[i].id;
        // While a job runs the same button cancels it, so its tip changes with its text.
        if (id == kConvertButton && controller_.Look().JobRunning()) return std::u16string(kCancelToolTip);
        return std::u16string(ToolTipOf(id));
    }
    return {};
}

std::u16string MainWindow::RowTip(POINT point) const {
    const int row = ListRowAt(controls_.Handle(kListBox), point);
    // The control's row number is checked against the controller's list before it is used as an
    // index.
    if (row < 0 || row >= static_cast<int>(List().Size())) return {};
    return List().Entries()[static_cast<std::size_t>(row)];
}

LRESULT MainWindow::OnNotify(const NMHDR& header) {
    // Zero is also the neutral answer for notifications from other controls.
    if (header.hwndFrom != tips_ || header.code != TTN_GETDISPINFOW) return 0;
    auto& info = const_cast<NMTTDISPINFOW&>(reinterpret_cast<const NMTTDISPINFOW&>(header));
    static thread_local std::wstring text;  // the tooltip reads it after this returns
    // With TTF_IDISHWND the id is the control's window handle.
    HWND control = reinterpret_cast<HWND>(header.idFrom);
    HWND list = controls_.Handle(kListBox);
    if (control == list) {
        POINT point{};
        ::GetCursorPos(&point);
        ::ScreenToClient(list, &point);
        text = Wide(RowTip(point));
    } else {
        text = Wide(ToolTip(control));
    }
    info.lpszText = text.data();
    return 0;
}

// Computes each place afresh from the client size, so it can be repeated at will. It runs on
// WM_SIZE and at the end of ShowJob, since the status line has a different place while the
// progress bar is showing.
void MainWindow::LayOut() {
    RECT client{};
    ::GetClientRect(window_, &client);
    const int width = client.right, height = client.bottom;
    const bool running = controller_.Look().JobRunning();
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        const ControlEntry& entry = kControls[i];
        Place(controls_.all[i], WindowPlaceOf(entry, running && entry.id == kStatusLine
                                                          ? StatusPlaceWhileRunning(width, height)
                                                          : ControlPlace(entry, width, height)));
    }
    Place(bar_, ProgressBarPlace(width, height));
}

void MainWindow::OnClose() {
    // The controller may refuse the close, and the window then stays open with nothing saved.
    if (!controller_.CloseRequested()) return;
    // Saved before the window is destroyed, because the snapshot is read from live controls.
    SaveSettings(Snapshot());
    drops_.Revoke(window_);
    ::DestroyWindow(window_);
}

SettingsSnapshot MainWindow::Snapshot() const {
    SettingsSnapshot state = controller_.Snapshot(Options());
    // The restored place of a maximised or minimised window.
    WINDOWPLACEMENT placement{};
    // GetWindowPlacement needs the structure's size filled in beforehand. If the call fails, the
    // position stays at zero and rectValid tells the settings to ignore it.
    placement.length = sizeof placement;
    state.rectValid = ::GetWindowPlacement(window_, &placement) != 0;
    state.left = placement.rcNormalPosition.left;
    state.top = placement.rcNormalPosition.top;
    // This tick is not among the job options, so it is read separately.
    state.alwaysOnTop = IsChecked(controls_.Handle(kAlwaysOnTopCheck));
    return state;
}

// WindowView

void MainWindow::ShowStatus(const std::u16string& text) { SetText(controls_.Handle(kStatusLine), text); }

void MainWindow::ShowRows(const std::vector<std::u16string>& rows) { FillListBox(controls_.Handle(kListBox), rows); }

void MainWindow::ShowSelection(const std::vector<int>& rows, int scrollTo) {
    SelectListRows(controls_.Handle(kListBox), rows, scrollTo);
}

// Sets every state anew from the look and the current ticks instead of tracking changes, so it may
// be called at any time. The marquee style is the exception and is remembered in marquee_.
void MainWindow::ShowJob(const JobLook& look) {
    const bool editable = look.ListEnabled();
    for (ControlId id : {kListBox, kAddFilesButton, kAddFolderButton, kRemoveButton, kClearButton, kUpButton,
                         kDownButton, kTopButton, kBottomButton})
        ::EnableWindow(controls_.Handle(id), editable);
    // A zero id means the option depends on no check box; otherwise that box must be ticked. A
    // dependent option is thus enabled only when the list is editable and its box is ticked.
    auto usable = [this](ControlId usedWith) { return usedWith == ControlId{} || IsChecked(controls_.Handle(usedWith)); };
    for (const FlagOption& option : kFlagOptions)
        ::EnableWindow(controls_.Handle(option.control), editable && usable(option.usedWith));
    for (const TextOption& option : kTextOptions)
        ::EnableWindow(controls_.Handle(option.control), editable && usable(option.usedWith));
    for (const ChoiceOption& option : kChoiceOptions) ::EnableWindow(controls_.Handle(option.control), editable);
    for (const FolderOption& option : kFolderOptions) ::EnableWindow(controls_.Handle(option.control), editable);

    const bool running = look.JobRunning();
    HWND convert = controls_.Handle(kConvertButton);
    SetText(convert, std::u16string(running ? kCancelConvertText : EntryOf(kConvertButton).text));
    ::EnableWindow(convert, look.ConvertEnabled());

    if (bar_) {
        // A maximum of 0 means the amount of work is unknown, so the bar runs as a marquee. With a
        // maximum of 12 and a value of 3 it stands at a quarter.
        const bool marquee = look.progressMaximum == 0;
        // Style and animation are touched only when the mode changes. PBS_MARQUEE has to be set
        // before PBM_SETMARQUEE starts the animation, here with a step every 30 milliseconds.
        if (marquee != marquee_) {
            const LONG_PTR style = ::GetWindowLongPtrW(bar_, GWL_STYLE);
            ::SetWindowLongPtrW(bar_, GWL_STYLE, marquee ? style | PBS_MARQUEE : style & ~LONG_PTR{PBS_MARQUEE});
            ::SendMessageW(bar_, PBM_SETMARQUEE, marquee, 30);
            marquee_ = marquee;
        }
        if (!marquee) {
            ::SendMessageW(bar_, PBM_SETRANGE32, 0, look.progressMaximum);
            ::SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(look.progressValue), 0);
        }
        ::ShowWindow(bar_, running ? SW_SHOWNA : SW_HIDE);
    }
    LayOut();
}

void MainWindow::ShowOutputPlace(const std::vector<std::u16string>& items, int selected) {
    FillComboBox(controls_.Handle(kOutputPlaceCombo), items, selected);
}

std::optional<std::u16string> MainWindow::AskForOutputFolder(const std::u16string& start) {
    // Qualified, because inside the class the member hides the free function of the same name.
    return win32::AskForOutputFolder(window_, start);
}

void MainWindow::ShowNotice(const Notice& notice) {
    ::MessageBoxW(window_, Wide(notice.text).c_str(), Wide(notice.caption).c_str(), IconStyle(notice.icon));
}

bool MainWindow::AskYesNo(const std::u16string& caption, const std::u16string& text) {
    // No is the default button, so pressing Enter at once declines. A box that could not be shown
    // returns 0 and counts as No too.
    return ::MessageBoxW(window_, Wide(text).c_str(), Wide(caption).c_str(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) ==
           IDYES;
}

SummaryAnswer MainWindow::ShowSummary(const SummaryBox& box) { return ShowSummaryDialog(window_, font_, box); }

bool MainWindow::OpenPath(const std::u16string& path) { return OpenWithShell(path); }

// Posted: this may run inside the close handling.
void MainWindow::CloseSoon() { ::PostMessageW(window_, WM_CLOSE, 0, 0); }

}  // namespace quillet::win32
