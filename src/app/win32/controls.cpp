/*
 * The main window's child controls are built from the control table: CreateControls walks it once,
 * taking class and styles from StyleOf and the rectangle from WindowPlaceOf. Handles are stored at
 * their table index, which is how Handle finds one again by its id.
 */
#include "app/win32/controls.h"

#include "platform/win32/win32_path.h"

namespace quillet::win32 {

ControlStyle StyleOf(const ControlEntry& entry) {
    switch (entry.kind) {
        case ControlKind::Button: return {L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0};
        // The automatic style toggles the tick itself on a click, so the parent only reads the
        // state.
        case ControlKind::CheckBox: return {L"BUTTON", WS_TABSTOP | BS_AUTOCHECKBOX, 0};
        case ControlKind::ListBox:
            // Unsorted and without notifications: row k is entry k of the list.
            return {L"LISTBOX",
                    WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS,
                    WS_EX_CLIENTEDGE};
        case ControlKind::Edit: return {L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
        case ControlKind::Label: return {L"STATIC", 0, 0};
        case ControlKind::ComboBox: return {L"COMBOBOX", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0};
    }
    // Reached only by a kind outside the enumeration; it becomes a plain label.
    return {L"STATIC", 0, 0};
}

Rect WindowPlaceOf(const ControlEntry& entry, Rect place) {
    // A drop-down list's height is that of its open list; the closed box
    // takes the height its font gives it.
    if (entry.kind == ControlKind::ComboBox) place.height = kDropDownHeight;
    return place;
}

HWND Controls::Handle(ControlId id) const {
    // all and kControls run in parallel, so index i means the same control in both. An unknown id
    // gives null, as does a control whose creation failed.
    for (std::size_t i = 0; i < kControls.size(); ++i)
        if (kControls[i].id == id) return all[i];
    return nullptr;
}

Controls CreateControls(HWND window, HINSTANCE instance, HFONT font) {
    Controls controls;
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        const ControlEntry& entry = kControls[i];
        const ControlStyle style = StyleOf(entry);
        const std::wstring text = Wide(entry.text);
        const Rect place = WindowPlaceOf(entry, {entry.x, entry.y, entry.width, entry.height});
        // For a child window the menu argument carries the control's id, which comes back in the
        // low word of WM_COMMAND's wParam.
        HWND control = ::CreateWindowExW(style.exStyle, style.className, text.c_str(),
                                         WS_CHILD | WS_VISIBLE | style.style, place.x, place.y, place.width,
                                         place.height, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(entry.id)),
                                         instance, nullptr);
        // Without this message a control draws in the system font.
        if (control && font) ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        controls.all[i] = control;
    }
    return controls;
}

}  // namespace quillet::win32
