/*
 * Keeps the ordered list of input files and the operations on it. Paths enter through `AddPaths`,
 * which expands folders with `ScanFolder`, or through `AppendRestored`. `entries_` holds the order
 * and `keys_` the comparison form of the same paths; the two must change together, or duplicates
 * slip in and removed files cannot be added again. Moving and reordering leave `keys_` alone and
 * return the selection's new rows, found again by path.
 */
#include "filelist/file_list.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_set>

#include "filelist/earlier_results.h"
#include "filelist/file_kind.h"
#include "filelist/natural_order.h"
#include "filelist/path_helpers.h"
#include "platform/files.h"

namespace quillet {
namespace {

// The form of a path under which two entries count as the same.
std::u16string EntryKey(const std::u16string& path) {
#ifdef _WIN32
    // Must fold paths the same way as `SameListEntry`, or the two would disagree on what a
    // duplicate is.
    return AsciiLower(path);
#else
    return path;
#endif
}

bool EndsWith(std::u16string_view text, std::u16string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Paths of `batch` with folders replaced by their convertible files in
// place and paths the file system does not know left out.
std::vector<std::u16string> ExpandBatch(const std::vector<std::u16string>& batch, int& earlierResults) {
    std::vector<std::u16string> expanded;
    for (const std::u16string& path : batch) {
        if (!PathExists(path)) continue;
        if (GetEntryType(path) == EntryType::Directory) {
            // Only files directly in the folder are taken, since `ScanFolder` skips subfolders.
            FolderFiles folder = ScanFolder(path);
            earlierResults += folder.earlierResults;
            expanded.insert(expanded.end(), std::make_move_iterator(folder.files.begin()),
                            std::make_move_iterator(folder.files.end()));
        } else {
            expanded.push_back(path);
        }
    }
    return expanded;
}

// The oldest first; a file whose time cannot be read goes after every other.
void SortByModificationTime(std::vector<std::u16string>& paths) {
    struct Timed {
        std::optional<std::int64_t> time;
        std::u16string path;
    };
    std::vector<Timed> timed;
    timed.reserve(paths.size());
    // Members in braces are initialised from left to right, so the time is read before the path is
    // moved away.
    for (std::u16string& p : paths) timed.push_back({FileModifiedTime(p), std::move(p)});
    std::stable_sort(timed.begin(), timed.end(), [](const Timed& a, const Timed& b) {
        // When just one time is known, that file comes first. Two unknown times compare as equal,
        // and the stable sort leaves them in their present order.
        if (a.time.has_value() != b.time.has_value()) return a.time.has_value();
        return a.time.has_value() && *a.time < *b.time;
    });
    for (std::size_t i = 0; i < timed.size(); ++i) paths[i] = std::move(timed[i].path);
}

}  // namespace

bool SameListEntry(const std::u16string& a, const std::u16string& b) {
#ifdef _WIN32
    return AsciiLower(a) == AsciiLower(b);
#else
    return a == b;
#endif
}

FolderFiles ScanFolder(const std::u16string& folder) {
    std::vector<std::u16string> names;
    for (const FolderEntry& e : ListFolder(folder)) {
        if (e.type == EntryType::Directory) continue;
        const std::u16string lowered = AsciiLower(e.name);
        for (const SupportedExtension& supported : SupportedExtensions) {
            if (EndsWith(lowered, supported.extension)) {
                names.push_back(e.name);
                break;
            }
        }
    }
    // The file system gives no order of its own worth keeping.
    std::stable_sort(names.begin(), names.end(), NaturallyBefore);
    // The flags match `names` by index, so the names must be in their final order by now.
    const std::vector<bool> earlier = EarlierResults(names);
    FolderFiles result;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (earlier[i])
            ++result.earlierResults;
        else
            result.files.push_back(PathJoin(folder, names[i]));
    }
    return result;
}

AddResult FileList::AddPaths(const std::vector<std::u16string>& batch, BatchOrder order) {
    AddResult result;
    std::vector<std::u16string> expanded = ExpandBatch(batch, result.earlierResults);
    // `found` counts the files before duplicates are dropped and `added` those that were new:
    // three files, one of them already listed, give 3 and 2.
    result.found = static_cast<int>(expanded.size());
    // Sorts the batch as a whole, so files from different folders mix; entries already in the list
    // stay ahead of it.
    if (order == BatchOrder::ByName) SortNaturallyByFileName(expanded);

    for (std::u16string& path : expanded) {
        // Also drops a file that occurs twice within the batch, such as one chosen along with its
        // folder. The first occurrence stays.
        if (!keys_.insert(EntryKey(path)).second) continue;
        entries_.push_back(std::move(path));
        ++result.added;
    }
    return result;
}

bool FileList::AppendRestored(const std::u16string& path) {
    // Only duplicates are turned away. Whether the file still exists is not checked, unlike in
    // `AddPaths`.
    if (!keys_.insert(EntryKey(path)).second) return false;
    entries_.push_back(path);
    return true;
}

void FileList::RemoveSelected(const std::vector<int>& selectedRows) {
    // Marking rows first keeps their numbers valid during the removal and makes repeated or
    // out-of-range rows harmless.
    std::vector<bool> marked(entries_.size(), false);
    for (int row : selectedRows)
        if (row >= 0 && static_cast<std::size_t>(row) < entries_.size()) marked[row] = true;
    std::vector<std::u16string> kept;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (marked[i])
            keys_.erase(EntryKey(entries_[i]));
        else
            kept.push_back(std::move(entries_[i]));
    }
    entries_ = std::move(kept);
}

std::vector<int> FileList::MoveSelected(MoveDirection direction, const std::vector<int>& selectedRows) {
    const std::size_t count = entries_.size();
    std::vector<bool> selected(count, false);
    std::vector<std::u16string> remembered;
    for (int row : selectedRows) {
        if (row < 0 || static_cast<std::size_t>(row) >= count || selected[row]) continue;
        selected[row] = true;
        // Copied before anything moves, because the row numbers lose their meaning with the first
        // swap.
        remembered.push_back(entries_[row]);
    }
    if (count == 0 || remembered.empty()) return {};

    switch (direction) {
        case MoveDirection::Up:
            // Going upwards through the row numbers moves a block as one. With A B C D and rows 1
            // and 2 selected, B passes A, then C passes A, giving B C A D. A selected row at the
            // top stays, and so does a selected one right below it.
            for (std::size_t i = 1; i < count; ++i) {
                if (selected[i] && !selected[i - 1]) {
                    std::swap(entries_[i], entries_[i - 1]);
                    selected[i] = false;
                    selected[i - 1] = true;
                }
            }
            break;
        case MoveDirection::Down:
            // Starts at the last row but one and runs backwards, so that a block moves down
            // together. The index is unsigned; `count - 1` relies on the empty list having
            // returned above.
            for (std::size_t i = count - 1; i-- > 0;) {
                if (selected[i] && !selected[i + 1]) {
                    std::swap(entries_[i], entries_[i + 1]);
                    selected[i] = false;
                    selected[i + 1] = true;
                }
            }
            break;
        case MoveDirection::Top:
        case MoveDirection::Bottom: {
            // Splitting into two lists keeps the order within the selected entries and within the
            // rest.
            std::vector<std::u16string> picked, others;
            for (std::size_t i = 0; i < count; ++i)
                (selected[i] ? picked : others).push_back(std::move(entries_[i]));
            std::vector<std::u16string>& first = direction == MoveDirection::Top ? picked : others;
            std::vector<std::u16string>& second = direction == MoveDirection::Top ? others : picked;
            entries_ = std::move(first);
            entries_.insert(entries_.end(), std::make_move_iterator(second.begin()),
                            std::make_move_iterator(second.end()));
            break;
        }
    }

    return RowsOf(remembered);
}

std::vector<int> FileList::Reorder(ListOrder order, const std::vector<int>& selectedRows) {
    // The selection only serves the return value: the whole list is reordered, even when no row is
    // selected.
    std::vector<std::u16string> remembered;
    for (int row : selectedRows)
        if (row >= 0 && static_cast<std::size_t>(row) < entries_.size()) remembered.push_back(entries_[row]);
    switch (order) {
        case ListOrder::ByName: SortNaturallyByFileName(entries_); break;
        case ListOrder::ByModified: SortByModificationTime(entries_); break;
        case ListOrder::Reversed: std::reverse(entries_.begin(), entries_.end()); break;
    }
    return RowsOf(remembered);
}

// The rows of `paths` (compared exactly), ascending.
std::vector<int> FileList::RowsOf(const std::vector<std::u16string>& paths) const {
    // A path is in the list at most once, so each remembered path gives one row, and rows named
    // twice by the caller collapse into one.
    std::unordered_set<std::u16string> wanted(paths.begin(), paths.end());
    std::vector<int> rows;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (wanted.count(entries_[i])) rows.push_back(static_cast<int>(i));
    return rows;
}

}  // namespace quillet
