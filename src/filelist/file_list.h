#pragma once
// The ordered list of input files and the operations that change it. The
// window shows it row for row; the list itself knows nothing of widgets.
#include <string>
#include <unordered_set>
#include <vector>

namespace quillet {

enum class MoveDirection { Up, Down, Top, Bottom };

// True when two paths name the same list entry. Linux file systems tell
// A.pdf from a.pdf, so paths compare exactly there; a Windows build folds
// ASCII case.
bool SameListEntry(const std::u16string& a, const std::u16string& b);

// Appends the convertible files directly inside `folder` to `batch`, grouped
// by extension in the order of SupportedExtensions (matched ignoring ASCII case);
// within a group the names are in code-unit order, whatever order the file
// system lists them in. Subfolders are not entered.
void ScanFolder(const std::u16string& folder, std::vector<std::u16string>& batch);

class FileList {
public:
    const std::vector<std::u16string>& Entries() const { return entries_; }
    std::size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }

    // Expands folders, drops paths that do not exist, sorts the batch by file
    // name and appends the paths not yet listed. Returns how many were added.
    int AddPaths(const std::vector<std::u16string>& batch);

    // The settings restore: appends the path unless it is already listed; no
    // sorting, no kind test. Returns whether it was appended.
    bool AppendRestored(const std::u16string& path);

    void RemoveSelected(const std::vector<int>& selectedRows);
    void Clear() {
        entries_.clear();
        keys_.clear();
    }

    // Moves the selected rows; returns the rows to select afterwards.
    std::vector<int> MoveSelected(MoveDirection direction, const std::vector<int>& selectedRows);

private:
    std::vector<std::u16string> entries_;
    // The entries' comparison keys, so that adding stays linear however long
    // the list grows and however many batches come one by one.
    std::unordered_set<std::u16string> keys_;
};

}  // namespace quillet
