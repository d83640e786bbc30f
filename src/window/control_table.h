#pragma once
// The controls of the main window: their numbers, texts and places in client
// pixels, and their tooltips. Both front ends build their window from this
// table, in its order, which is also the Tab order. The first sixteen are the
// window's first controls, in their places; the row of the output settings
// (paper, output place, duplex) sits between the merge row and the status
// line, which with the hint line moved down to make room for it.
#include <array>
#include <string_view>

#include "window/platform_texts.h"

namespace quillet {

enum ControlId {
    kListBox = 1001,
    kAddFilesButton = 1002,
    kAddFolderButton = 1003,
    kRemoveButton = 1004,
    kClearButton = 1005,
    kUpButton = 1006,
    kDownButton = 1007,
    kTopButton = 1008,
    kBottomButton = 1009,
    kMergeCheck = 1010,
    kMergeLabel = 1011,
    kMergeNameEdit = 1012,
    kConvertButton = 1013,
    kStatusLine = 1014,
    kHintLine = 1015,
    kAlwaysOnTopCheck = 1016,
    kPaperLabel = 1017,
    kPaperCombo = 1018,
    kOutputLabel = 1019,
    kOutputPlaceCombo = 1020,
    kOddStartCheck = 1021,
};

enum class ControlKind { Button, ListBox, CheckBox, Label, Edit, ComboBox };

struct ControlEntry {
    ControlId id;
    ControlKind kind;
    std::u16string_view text;
    int x, y, width, height;
};

// The client area the window opens with, and its smallest size.
inline constexpr int kClientWidth = 780;
inline constexpr int kClientHeight = 612;

inline constexpr std::u16string_view kInitialStatus = u"就绪：拖入文件或点击“添加文件”";
// The convert button's text while a job runs: pressing it then cancels.
inline constexpr std::u16string_view kCancelConvertText = u"取消转换";

inline constexpr std::array<ControlEntry, 21> kControls{{
    {kAddFilesButton, ControlKind::Button, u"添加文件", 10, 12, 88, 28},
    {kAddFolderButton, ControlKind::Button, u"添加文件夹", 104, 12, 88, 28},
    {kRemoveButton, ControlKind::Button, u"移除选中", 198, 12, 88, 28},
    {kClearButton, ControlKind::Button, u"清空列表", 292, 12, 88, 28},
    {kUpButton, ControlKind::Button, u"上移", 400, 12, 66, 28},
    {kDownButton, ControlKind::Button, u"下移", 472, 12, 66, 28},
    {kTopButton, ControlKind::Button, u"置顶", 544, 12, 66, 28},
    {kBottomButton, ControlKind::Button, u"置底", 616, 12, 66, 28},
    {kListBox, ControlKind::ListBox, u"", 10, 50, 740, 400},
    {kMergeCheck, ControlKind::CheckBox, u"合并PDF", 10, 462, 90, 24},
    {kMergeLabel, ControlKind::Label, u"合并文件名：", 108, 466, 100, 20},
    {kMergeNameEdit, ControlKind::Edit, u"转换结果", 212, 462, 188, 24},
    {kConvertButton, ControlKind::Button, u"一键转换为PDF", 420, 460, 140, 30},
    {kAlwaysOnTopCheck, ControlKind::CheckBox, u"窗口置顶", 572, 462, 100, 24},
    {kPaperLabel, ControlKind::Label, u"纸张大小：", 10, 504, 78, 20},
    {kPaperCombo, ControlKind::ComboBox, u"", 90, 500, 110, 24},
    {kOutputLabel, ControlKind::Label, u"输出位置：", 212, 504, 78, 20},
    {kOutputPlaceCombo, ControlKind::ComboBox, u"", 292, 500, 290, 24},
    {kOddStartCheck, ControlKind::CheckBox, u"双面打印（奇数页起）", 596, 500, 174, 24},
    {kStatusLine, ControlKind::Label, kInitialStatus, 10, 534, 740, 22},
    {kHintLine, ControlKind::Label, kHintText, 10, 558, 740, 22},
}};

struct ControlToolTip {
    ControlId id;
    std::u16string_view text;
};

// The tooltips of the controls that have one (the labels and the two text
// lines have none; the list's rows show their paths).
inline constexpr ControlToolTip kControlToolTips[] = {
    {kAddFilesButton, u"选择要转换的文件，加入列表（Ctrl+O）"},
    {kAddFolderButton, u"把一个文件夹中可转换的文件加入列表（Ctrl+Shift+O）"},
    {kRemoveButton, u"从列表中移除选中的文件（Delete）"},
    {kClearButton, u"移除列表中的全部文件"},
    {kUpButton, u"把选中的文件上移一位（Alt+↑）"},
    {kDownButton, u"把选中的文件下移一位（Alt+↓）"},
    {kTopButton, u"把选中的文件移到列表最前"},
    {kBottomButton, u"把选中的文件移到列表最后"},
    {kListBox, u"按此顺序转换（合并时也是页面顺序）；拖动可调整顺序，双击打开文件，右键可排序及更多操作"},
    {kMergeCheck, u"把全部结果按列表顺序合并为一个 PDF，每个文件一个书签"},
    {kMergeNameEdit, u"合并结果保存为“名称_合并.pdf”，放在输出位置（源文件旁时为第一个文件所在的文件夹）"},
    {kConvertButton, u"把列表中的文件全部转换为 PDF（Ctrl+Enter）"},
    {kAlwaysOnTopCheck, u"让窗口始终显示在其他窗口之上"},
    {kPaperCombo, u"图片页面的纸张：原始尺寸按图片本身大小；A4 或 Letter 时图片摆正后居中，四周留 10 毫米，只缩小不放大，按图片形状选横向或纵向"},
    {kOutputPlaceCombo, u"转换结果放在源文件旁，或放进选定的文件夹（合并结果也放在那里）；源文件夹不可写时请选择输出文件夹"},
    {kOddStartCheck, u"合并时让每个文件都从奇数页开始（页数为奇数的文件后补一张空白页），便于双面打印"},
};

// The convert button's tooltip while a job runs.
inline constexpr std::u16string_view kCancelToolTip = u"停止正在进行的转换（Esc）";

constexpr std::u16string_view ToolTipOf(ControlId id) {
    for (const ControlToolTip& tip : kControlToolTips)
        if (tip.id == id) return tip.text;
    return {};
}

// The output-place control's fixed items: the first and the last; a chosen
// folder stands between them.
inline constexpr std::u16string_view kBesideSourcesText = u"源文件旁";
inline constexpr std::u16string_view kChooseFolderText = u"选择文件夹…";

}  // namespace quillet
