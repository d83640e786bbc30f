#pragma once
// What the output-place control holds: the folder results go to (none:
// beside their sources, "源文件旁") and the folder chosen last, which the
// control keeps offering when 源文件旁 is picked again. Its items are
// 源文件旁, the chosen folder (once there is one) and 选择文件夹…, the last of
// which asks for a folder.
#include <string>
#include <vector>

namespace quillet {

class OutputPlace {
public:
    // Results go to `folder` (empty: beside their sources).
    void Set(const std::u16string& folder);
    const std::u16string& Folder() const { return folder_; }

    std::vector<std::u16string> Items() const;
    int Selected() const;
    // The item that asks for a folder.
    bool AsksForFolder(int index) const;
    // The user picked item `index` that is no question: 源文件旁 or the folder.
    void Pick(int index);

private:
    std::u16string folder_;
    std::u16string chosen_;
};

}  // namespace quillet
