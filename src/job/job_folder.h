#pragma once
// The job's private folder for its temporary results.
//
// While its job runs, the folder holds a lock on the file "lock" inside it.
// The system drops that lock however the job ends, so a folder of ours whose
// lock can be taken belongs to a job that is gone (killed, crashed): each new
// job removes such folders before it makes its own.
#include <string>

#include "platform/file_lock.h"

namespace quillet {

class JobFolder {
public:
    JobFolder() = default;
    ~JobFolder() { Remove(); }
    JobFolder(const JobFolder&) = delete;
    JobFolder& operator=(const JobFolder&) = delete;

    // Removes stale job folders, then makes a fresh one (mode 0700, owned by
    // us) under the temporary path. Path() is empty when that fails.
    void Create();
    // With a trailing separator; empty when there is no folder.
    const std::u16string& Path() const { return path_; }
    // Lets go of the lock and removes the folder with everything still
    // inside it (it is ours and private, so nothing in it belongs to anyone
    // else).
    void Remove();

private:
    std::u16string path_;
    FileLock lock_;
};

// The prefix of every job folder's name.
inline constexpr char16_t kJobFolderPrefix[] = u"OrvelQuillet_";

// Removes the job folders in `parent` whose job is gone. A folder without a
// lock file counts as gone only when nothing has changed in it for a minute,
// since a new job makes its lock file a moment after its folder.
void RemoveStaleJobFolders(const std::u16string& parent);

}  // namespace quillet
