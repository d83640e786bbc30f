#include "app/win32/summary_dialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win32/win32_path.h"

namespace quillet::win32 {
namespace {

constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 8;
constexpr int kTextWidth = 520;
constexpr int kDetailsHeight = 180;

struct DialogState {
    const SummaryBox* summary;
    HFONT font;
    HWND owner;
    bool detailsOpen = false;
};

// Edit controls break lines at CR LF only.
std::wstring WithCarriageReturns(const std::u16string& text) {
    std::wstring out;
    out.reserve(text.size() + text.size() / 16);
    for (char16_t c : text) {
        if (c == u'\n') out.push_back(L'\r');
        out.push_back(static_cast<wchar_t>(c));
    }
    return out;
}

HWND Child(HWND dialog, const wchar_t* className, const std::wstring& text, DWORD style, int id, HFONT font,
           DWORD exStyle = 0) {
    HWND control = ::CreateWindowExW(exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10,
                                     dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                     ::GetModuleHandleW(nullptr), nullptr);
    if (control && font) ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    return control;
}

// The height the body needs at the text width, in pixels.
int TextHeight(HWND dialog, HFONT font, const std::wstring& text, int width) {
    HDC dc = ::GetDC(dialog);
    HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
    RECT rect{0, 0, width, 0};
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
    if (old) ::SelectObject(dc, old);
    ::ReleaseDC(dialog, dc);
    return rect.bottom - rect.top;
}

int TextWidth(HWND dialog, HFONT font, const wchar_t* text, int length) {
    HDC dc = ::GetDC(dialog);
    HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text, length, &size);
    if (old) ::SelectObject(dc, old);
    ::ReleaseDC(dialog, dc);
    return size.cx;
}

RECT WorkAreaOf(HWND window) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcWork;
}

HICON IconOf(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::Information: return ::LoadIconW(nullptr, IDI_INFORMATION);
        case BoxIcon::Warning: return ::LoadIconW(nullptr, IDI_WARNING);
        case BoxIcon::Error: return ::LoadIconW(nullptr, IDI_ERROR);
        case BoxIcon::Question: return ::LoadIconW(nullptr, IDI_QUESTION);
    }
    return nullptr;
}

// Places everything for the present state (details open or not), the whole
// dialog within the work area and centred on its owner.
void LayOut(HWND dialog, DialogState& state) {
    const RECT work = WorkAreaOf(state.owner ? state.owner : dialog);
    const std::wstring body = WithCarriageReturns(state.summary->body);
    const int scrollBar = ::GetSystemMetrics(SM_CXVSCROLL);
    RECT frame{0, 0, 0, 0};
    ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongW(dialog, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongW(dialog, GWL_EXSTYLE)));
    const int frameWidth = frame.right - frame.left, frameHeight = frame.bottom - frame.top;

    const int textLeft = kMargin * 2 + kIconSize;
    const int needed = TextHeight(dialog, state.font, body, kTextWidth - scrollBar - 8) + 8;
    const int detailsHeight = state.detailsOpen ? kDetailsHeight + kMargin : 0;
    const int around = frameHeight + kMargin * 3 + kButtonHeight + detailsHeight;
    const int workHeight = work.bottom - work.top;
    // A long body scrolls in a text area of at most a little over half the
    // work area, so that the dialog stays well inside it, details and all.
    const int textHeight =
        std::max(kIconSize, std::min({needed, workHeight * 11 / 20, workHeight - around - kMargin}));
    const int clientWidth = std::min<int>(textLeft + kTextWidth + kMargin, work.right - work.left - frameWidth);
    const int clientHeight = kMargin + textHeight + detailsHeight + kMargin + kButtonHeight + kMargin;

    ::MoveWindow(::GetDlgItem(dialog, kIconId), kMargin, kMargin, kIconSize, kIconSize, TRUE);
    HWND text = ::GetDlgItem(dialog, kSummaryTextId);
    ::MoveWindow(text, textLeft, kMargin, clientWidth - textLeft - kMargin, textHeight, TRUE);
    ::ShowScrollBar(text, SB_VERT, needed > textHeight);  // only a body too long for its area scrolls
    HWND details = ::GetDlgItem(dialog, kDetailsTextId);
    if (details) {
        ::MoveWindow(details, kMargin, kMargin * 2 + textHeight, clientWidth - 2 * kMargin, kDetailsHeight, TRUE);
        ::ShowWindow(details, state.detailsOpen ? SW_SHOW : SW_HIDE);
    }
    // The buttons from the right: 确定, then the others in their order.
    int right = clientWidth - kMargin;
    const int buttonTop = clientHeight - kMargin - kButtonHeight;
    for (int id : {IDOK, kDetailsId, kOpenFolderId, kOpenFileId}) {
        HWND button = ::GetDlgItem(dialog, id);
        if (!button) continue;
        wchar_t text[64] = {};
        const int length = ::GetWindowTextW(button, text, 64);
        const int width = std::max(88, TextWidth(dialog, state.font, text, length) + 24);
        ::MoveWindow(button, right - width, buttonTop, width, kButtonHeight, TRUE);
        right -= width + kButtonGap;
    }

    const int outerWidth = clientWidth + frameWidth, outerHeight = clientHeight + frameHeight;
    RECT centre = work;
    if (state.owner) ::GetWindowRect(state.owner, &centre);
    int x = centre.left + ((centre.right - centre.left) - outerWidth) / 2;
    int y = centre.top + ((centre.bottom - centre.top) - outerHeight) / 2;
    x = std::clamp<int>(x, work.left, std::max<int>(work.left, work.right - outerWidth));
    y = std::clamp<int>(y, work.top, std::max<int>(work.top, work.bottom - outerHeight));
    ::SetWindowPos(dialog, nullptr, x, y, outerWidth, outerHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Create(HWND dialog, DialogState& state) {
    const SummaryBox& summary = *state.summary;
    ::SetWindowTextW(dialog, Wide(summary.title).c_str());
    HWND icon = Child(dialog, L"STATIC", L"", SS_ICON, kIconId, nullptr);
    ::SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(IconOf(summary.icon)), 0);
    Child(dialog, L"EDIT", WithCarriageReturns(summary.body),
          ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP, kSummaryTextId, state.font);
    if (!summary.openFile.empty()) Child(dialog, L"BUTTON", Wide(kOpenFileButton), WS_TABSTOP, kOpenFileId, state.font);
    if (!summary.openFolder.empty())
        Child(dialog, L"BUTTON", Wide(kOpenFolderButton), WS_TABSTOP, kOpenFolderId, state.font);
    if (!summary.details.empty()) {
        Child(dialog, L"BUTTON", Wide(kDetailsButton), WS_TABSTOP, kDetailsId, state.font);
        Child(dialog, L"EDIT", WithCarriageReturns(summary.details),
              ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP,
              kDetailsTextId, state.font, WS_EX_CLIENTEDGE);
    }
    HWND ok = Child(dialog, L"BUTTON", Wide(kOkButton), WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, state.font);
    LayOut(dialog, state);
    ::SetFocus(ok);
}

INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<DialogState*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            Create(dialog, *reinterpret_cast<DialogState*>(lParam));
            return FALSE;  // the focus is set
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK:
                case IDCANCEL: ::EndDialog(dialog, static_cast<INT_PTR>(SummaryAnswer::Ok)); return TRUE;
                case kOpenFileId: ::EndDialog(dialog, static_cast<INT_PTR>(SummaryAnswer::OpenFile)); return TRUE;
                case kOpenFolderId: ::EndDialog(dialog, static_cast<INT_PTR>(SummaryAnswer::OpenFolder)); return TRUE;
                case kDetailsId:
                    if (state) {
                        state->detailsOpen = !state->detailsOpen;
                        LayOut(dialog, *state);
                    }
                    return TRUE;
                default: return FALSE;
            }
        case WM_CTLCOLORSTATIC:
            // The read-only body on the dialog's own background, as a message box's text.
            if (reinterpret_cast<HWND>(lParam) == ::GetDlgItem(dialog, kSummaryTextId)) {
                ::SetBkColor(reinterpret_cast<HDC>(wParam), ::GetSysColor(COLOR_BTNFACE));
                return reinterpret_cast<INT_PTR>(::GetSysColorBrush(COLOR_BTNFACE));
            }
            return FALSE;
        default: return FALSE;
    }
}

// A dialog template without controls (they are made in WM_INITDIALOG): the
// style, no menu, the standard class and an empty title, DWORD-aligned.
std::vector<WORD> EmptyTemplate() {
    std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD) + 3, 0);
    auto* header = reinterpret_cast<DLGTEMPLATE*>(words.data());
    header->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    header->cx = 200;
    header->cy = 100;
    return words;
}

}  // namespace

SummaryAnswer ShowSummaryDialog(HWND owner, HFONT font, const SummaryBox& summary) {
    DialogState state{&summary, font, owner};
    std::vector<WORD> dialogTemplate = EmptyTemplate();
    const INT_PTR result =
        ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), reinterpret_cast<DLGTEMPLATE*>(dialogTemplate.data()),
                                  owner, &Procedure, reinterpret_cast<LPARAM>(&state));
    if (result == static_cast<INT_PTR>(SummaryAnswer::OpenFile)) return SummaryAnswer::OpenFile;
    if (result == static_cast<INT_PTR>(SummaryAnswer::OpenFolder)) return SummaryAnswer::OpenFolder;
    return SummaryAnswer::Ok;
}

}  // namespace quillet::win32
