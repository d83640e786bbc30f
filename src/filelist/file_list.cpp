#include "filelist/file_list.h"

#include <algorithm>
#include <unordered_set>

#include "filelist/file_kind.h"
#include "filelist/path_helpers.h"
#include "platform/files.h"

namespace quillet {
namespace {

// The form of a path under which two entries count as the same.
std::u16string EntryKey(const std::u16string& path) {
#ifdef _WIN32
    return AsciiLower(path);
#else
    return path;
#endif
}

bool EndsWith(std::u16string_view text, std::u16string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Paths of `batch` with folders replaced by their convertible files and
// paths the file system does not know left out.
std::vector<std::u16string> ExpandBatch(const std::vector<std::u16string>& batch) {
    std::vector<std::u16string> expanded;
    for (const std::u16string& path : batch) {
        if (!PathExists(path)) continue;
        if (GetEntryType(path) == EntryType::Directory)
            ScanFolder(path, expanded);
        else
            expanded.push_back(path);
    }
    return expanded;
}

// Sorts by the lowered file name, compared as unsigned 16-bit code units with
// a prefix first; equal names keep their batch order.
void SortByFileName(std::vector<std::u16string>& paths) {
    struct Keyed {
        std::u16string key;
        std::u16string path;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(paths.size());
    for (std::u16string& p : paths) keyed.push_back({AsciiLower(PathFileName(p)), std::move(p)});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    for (std::size_t i = 0; i < keyed.size(); ++i) paths[i] = std::move(keyed[i].path);
}

}  // namespace

bool SameListEntry(const std::u16string& a, const std::u16string& b) {
#ifdef _WIN32
    return AsciiLower(a) == AsciiLower(b);
#else
    return a == b;
#endif
}

void ScanFolder(const std::u16string& folder, std::vector<std::u16string>& batch) {
    std::vector<FolderEntry> entries = ListFolder(folder);
    std::vector<std::u16string> lowered;
    lowered.reserve(entries.size());
    for (const FolderEntry& e : entries) lowered.push_back(AsciiLower(e.name));

    for (const SupportedExtension& supported : SupportedExtensions) {
        std::vector<std::u16string> names;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].type == EntryType::Directory) continue;
            if (EndsWith(lowered[i], supported.extension)) names.push_back(entries[i].name);
        }
        // The file system gives no order of its own worth keeping.
        std::sort(names.begin(), names.end());
        for (const std::u16string& name : names) batch.push_back(PathJoin(folder, name));
    }
}

int FileList::AddPaths(const std::vector<std::u16string>& batch) {
    std::vector<std::u16string> expanded = ExpandBatch(batch);
    SortByFileName(expanded);

    int added = 0;
    for (std::u16string& path : expanded) {
        if (!keys_.insert(EntryKey(path)).second) continue;
        entries_.push_back(std::move(path));
        ++added;
    }
    return added;
}

bool FileList::AppendRestored(const std::u16string& path) {
    if (!keys_.insert(EntryKey(path)).second) return false;
    entries_.push_back(path);
    return true;
}

void FileList::RemoveSelected(const std::vector<int>& selectedRows) {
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
        remembered.push_back(entries_[row]);
    }
    if (count == 0 || remembered.empty()) return {};

    switch (direction) {
        case MoveDirection::Up:
            for (std::size_t i = 1; i < count; ++i) {
                if (selected[i] && !selected[i - 1]) {
                    std::swap(entries_[i], entries_[i - 1]);
                    selected[i] = false;
                    selected[i - 1] = true;
                }
            }
            break;
        case MoveDirection::Down:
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

    // The selection follows the paths, compared exactly.
    std::unordered_set<std::u16string> wanted(remembered.begin(), remembered.end());
    std::vector<int> rows;
    for (std::size_t i = 0; i < count; ++i)
        if (wanted.count(entries_[i])) rows.push_back(static_cast<int>(i));
    return rows;
}

}  // namespace quillet
