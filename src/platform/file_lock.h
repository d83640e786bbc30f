#pragma once
// An exclusive advisory lock (flock) held on a file for as long as the object
// lives. The system drops it when its holder ends in any way, a kill
// included, so a lock that can be taken marks a file whose owner is gone.
#include <string_view>

namespace quillet {

class FileLock {
public:
    enum class State { Held, Busy, Missing, Failed };

    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Creates `path` (never an existing file, never through a symbolic link)
    // and locks it. Held, or Failed.
    State Create(std::u16string_view path);
    // Locks the existing file at `path` without waiting: Held, Busy (someone
    // holds it), Missing, or Failed.
    State Open(std::u16string_view path);

    bool IsHeld() const { return fd_ >= 0; }
    // False once the locked file has been removed (by whoever took its lock
    // in between).
    bool StillLinked() const;
    void Release();

private:
    int fd_ = -1;
};

}  // namespace quillet
