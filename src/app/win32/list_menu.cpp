/*
 * MakeListMenu turns the menu table into a popup, and ShowListMenu displays it, then destroys it.
 * The item ids are the command values, so the owner can tell the choices apart without a lookup.
 */
#include "app/win32/list_menu.h"

#include "platform/win32/win32_path.h"
#include "window/list_menu.h"

namespace quillet::win32 {

HMENU MakeListMenu(int row, bool anySelected, std::size_t count) {
    HMENU menu = ::CreatePopupMenu();
    if (!menu) return nullptr;
    for (const ListMenuItem& item : kListMenu) {
        if (item.separatorBefore) ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        // Items that do not apply are greyed rather than left out, so the menu keeps its shape.
        const UINT state = ListMenuItemEnabled(item, row, anySelected, count) ? MF_ENABLED : MF_GRAYED;
        ::AppendMenuW(menu, MF_STRING | state, static_cast<UINT_PTR>(item.command), Wide(item.text).c_str());
    }
    return menu;
}

void ShowListMenu(HWND owner, POINT screen, int row, bool anySelected, std::size_t count) {
    HMENU menu = MakeListMenu(row, anySelected, count);
    if (!menu) return;
    // The chosen command comes as WM_COMMAND once the menu has closed.
    ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, 0, owner, nullptr);
    ::DestroyMenu(menu);
}

}  // namespace quillet::win32
