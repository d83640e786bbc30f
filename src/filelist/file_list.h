#pragma once
// The ordered list of input files and the operations that change it. The
// window shows it row for row; the list itself knows nothing of widgets.
#include <string>
#include <unordered_set>
#include <vector>

namespace quillet {

enum class MoveDirection { Up, Down, Top, Bottom };

// How a batch of paths joins the list.
enum class BatchOrder {
    ByName,   // sorted by file name in natural order: the open-file dialog's choice
    AsGiven,  // as the user gave it: command-line arguments, dropped items
};

// The orders the list can be put in at once.
enum class ListOrder {
    ByName,      // natural order of the file names
    ByModified,  // oldest first; files whose time cannot be read go last
    Reversed,    // the present order backwards
};

// True when two paths name the same list entry. Linux file systems tell
// A.pdf from a.pdf, so paths compare exactly there; a Windows build folds
// ASCII case.
bool SameListEntry(const std::u16string& a, const std::u16string& b);

// What a folder contributes: the convertible files directly inside it (their
// extensions matched ignoring ASCII case; subfolders are not entered), in
// natural order of their names (natural_order.h), whatever order the file
// system lists them in, less the PDFs that an earlier conversion wrote there
// (earlier_results.h), which are counted instead.
struct FolderFiles {
    std::vector<std::u16string> files;
    int earlierResults = 0;
};
FolderFiles ScanFolder(const std::u16string& folder);

struct AddResult {
    int found = 0;           // paths of the batch once folders were expanded, repeats included
    int added = 0;           // entries appended
    int earlierResults = 0;  // PDFs of the batch's folders left out as earlier results
};

class FileList {
public:
    const std::vector<std::u16string>& Entries() const { return entries_; }
    std::size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }

    // Replaces each folder of the batch by its files (ScanFolder) in its
    // place, drops paths that do not exist, puts the batch in `order` and
    // appends the paths not yet listed.
    AddResult AddPaths(const std::vector<std::u16string>& batch, BatchOrder order);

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

    // Puts the whole list in `order`; returns the rows where the selected
    // entries are afterwards. Entries equal in that order keep their order.
    std::vector<int> Reorder(ListOrder order, const std::vector<int>& selectedRows);

private:
    std::vector<int> RowsOf(const std::vector<std::u16string>& paths) const;

    std::vector<std::u16string> entries_;
    // The entries' comparison keys, so that adding stays linear however long
    // the list grows and however many batches come one by one.
    std::unordered_set<std::u16string> keys_;
};

}  // namespace quillet
