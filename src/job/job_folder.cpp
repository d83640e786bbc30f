#include "job/job_folder.h"

#include "platform/files.h"

namespace quillet {
namespace {

constexpr char16_t kLockName[] = u"lock";
constexpr std::int64_t kLocklessGraceSeconds = 60;

bool IsJobFolderName(const std::u16string& name) {
    const std::u16string_view prefix = kJobFolderPrefix;
    return name.size() > prefix.size() && std::u16string_view(name).substr(0, prefix.size()) == prefix;
}

}  // namespace

void RemoveStaleJobFolders(const std::u16string& parent) {
    for (const FolderEntry& entry : ListFolder(parent)) {
        if (entry.type != EntryType::Directory || !IsJobFolderName(entry.name)) continue;
        const std::u16string folder = parent + entry.name;
        const std::int64_t age = OwnFolderAge(folder);
        if (age < 0) continue;  // not ours, or not a real folder (a symbolic link, say)
        FileLock lock;
        FileLock::State state = lock.Open(folder + u"/" + kLockName);
        // Held: its job is gone, and while we hold the lock no new job can
        // take the folder for its own.
        if (state == FileLock::State::Held || (state == FileLock::State::Missing && age >= kLocklessGraceSeconds)) {
            lock.Release();  // Windows removes an open file only once it is closed
            RemoveTree(folder);
        }
    }
}

void JobFolder::Create() {
    Remove();
    const std::u16string parent = TempFolderPath();
    RemoveStaleJobFolders(parent);
    for (int attempt = 0; attempt < 5 && path_.empty(); ++attempt) {
        std::u16string folder = MakePrivateFolder(parent, kJobFolderPrefix);
        if (folder.empty()) return;  // conversions then fail one by one
        // Another job's clean-up may take the lock of a folder this young and
        // remove it; then the lock file is gone and we start again.
        if (lock_.Create(folder + kLockName) == FileLock::State::Held && lock_.StillLinked() &&
            PathPresent(folder + kLockName)) {
            path_ = folder;
        } else {
            lock_.Release();
            RemoveTree(folder);
        }
    }
}

void JobFolder::Remove() {
    // The lock goes first: Windows removes an open file only once it is
    // closed, and the folder only once it is empty. A clean-up of another job
    // that takes the lock meanwhile removes the same folder, which is no harm.
    lock_.Release();
    if (!path_.empty()) RemoveTree(path_);
    path_.clear();
}

}  // namespace quillet
