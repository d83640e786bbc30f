#pragma once
// The sixteen controls of the main window: their numbers, texts and places in
// client pixels. Both front ends build their window from this table, in its
// order, which is also the Tab order.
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
};

enum class ControlKind { Button, ListBox, CheckBox, Label, Edit };

struct ControlEntry {
    ControlId id;
    ControlKind kind;
    std::u16string_view text;
    int x, y, width, height;
};

inline constexpr int kClientWidth = 780;
inline constexpr int kClientHeight = 580;

inline constexpr std::u16string_view kInitialStatus = u"就绪：拖入文件或点击“添加文件”";
// The convert button's text while a job runs: pressing it then cancels.
inline constexpr std::u16string_view kCancelConvertText = u"取消转换";

inline constexpr std::array<ControlEntry, 16> kControls{{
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
    {kStatusLine, ControlKind::Label, kInitialStatus, 10, 502, 740, 22},
    {kHintLine, ControlKind::Label, kHintText, 10, 526, 740, 22},
}};

}  // namespace quillet
