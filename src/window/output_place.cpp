/*
 * Keeps the folder in use apart from the one offered, so clearing folder_ leaves chosen_ in the
 * list.
 */
#include "window/output_place.h"

#include "window/control_table.h"

namespace quillet {

void OutputPlace::Set(const std::u16string& folder) {
    folder_ = folder;
    if (!folder.empty()) chosen_ = folder;
}

std::vector<std::u16string> OutputPlace::Items() const {
    std::vector<std::u16string> items{std::u16string(kBesideSourcesText)};
    if (!chosen_.empty()) items.push_back(chosen_);
    items.emplace_back(kChooseFolderText);
    return items;
}

int OutputPlace::Selected() const { return folder_.empty() ? 0 : 1; }

// The question comes last: index 1 without a chosen folder, 2 with one. Items() and Pick() rely on
// the same positions.
bool OutputPlace::AsksForFolder(int index) const { return index == (chosen_.empty() ? 1 : 2); }

void OutputPlace::Pick(int index) {
    if (index == 0) folder_.clear();
    if (index == 1 && !chosen_.empty()) folder_ = chosen_;
}

}  // namespace quillet
