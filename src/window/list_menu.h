#pragma once
// The list's context menu, the same in both windows: 打开 and 打开所在文件夹
// for the row under the pointer; 移除, 置顶 and 置底 for the selection (as the
// buttons do); then the orders of the whole list. Each window builds its
// menu from this table, in its order, and hands the chosen command to the
// window controller (WindowController::ListMenuChosen).
#include <cstddef>
#include <string_view>

namespace quillet {

// The menu's command numbers (as a Win32 menu reports them).
enum ListMenuCommand {
    kMenuOpen = 1101,
    kMenuOpenFolder = 1102,
    kMenuRemove = 1103,
    kMenuToTop = 1104,
    kMenuToBottom = 1105,
    kMenuSortByName = 1106,
    kMenuSortByModified = 1107,
    kMenuReverse = 1108,
};

struct ListMenuItem {
    ListMenuCommand command;
    std::u16string_view text;
    std::string_view themeIcon;  // a freedesktop icon name, where the system has icons
    bool separatorBefore;
    enum class Needs {
        Row,         // a row under the pointer
        Selection,   // a selected row
        TwoEntries,  // at least two entries in the list
    } needs;
};

inline constexpr ListMenuItem kListMenu[] = {
    {kMenuOpen, u"打开", "document-open", false, ListMenuItem::Needs::Row},
    {kMenuOpenFolder, u"打开所在文件夹", "folder-open", false, ListMenuItem::Needs::Row},
    {kMenuRemove, u"移除", "list-remove", true, ListMenuItem::Needs::Selection},
    {kMenuToTop, u"置顶", "go-top", false, ListMenuItem::Needs::Selection},
    {kMenuToBottom, u"置底", "go-bottom", false, ListMenuItem::Needs::Selection},
    {kMenuSortByName, u"按名称排序", "view-sort-ascending", true, ListMenuItem::Needs::TwoEntries},
    {kMenuSortByModified, u"按修改时间排序", "view-sort-ascending", false, ListMenuItem::Needs::TwoEntries},
    {kMenuReverse, u"倒序", "view-sort-descending", false, ListMenuItem::Needs::TwoEntries},
};

// Whether `item` can be chosen with the pointer over `row` (-1: the list's
// empty part), with or without a selection, in a list of `count` entries.
constexpr bool ListMenuItemEnabled(const ListMenuItem& item, int row, bool anySelected, std::size_t count) {
    switch (item.needs) {
        case ListMenuItem::Needs::Row: return row >= 0;
        case ListMenuItem::Needs::Selection: return anySelected;
        case ListMenuItem::Needs::TwoEntries: return count >= 2;
    }
    return false;
}

}  // namespace quillet
