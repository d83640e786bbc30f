#pragma once
// Descriptor-level helpers shared by the platform's file code: an owning
// descriptor, complete writes and copies, the umask, hidden temporary names.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/cancel_token.h"

namespace quillet {

// Closes its descriptor when it goes out of scope.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }
    void Reset(int fd = -1);

private:
    int fd_ = -1;
};

// Writes every byte (retrying short writes and interruptions). On failure
// errno says why.
bool WriteAll(int fd, std::string_view bytes);

// Copies everything from `in`'s current offset to its end onto `out`'s
// current offset: in the kernel where it can, else through a buffer, in
// slices between which `cancel` is looked at. On failure errno says why
// (ECANCELED when the cancel request stopped it).
bool CopyAll(int in, int out, const CancelToken& cancel);

// Copies `length` bytes of `in` from `offset` onto `out`'s current offset,
// in the kernel where it can, else through a buffer, never moving `in`'s own
// offset (so one descriptor may serve several copies at once). Fails when
// `in` ends before the range does. On failure errno says why (ECANCELED
// when the cancel request stopped it).
bool CopyRange(int in, std::int64_t offset, std::int64_t length, int out, const CancelToken& cancel);

// The folder part of a native path ("." when there is none).
std::string NativeFolderOf(const std::string& native);

// `folder` + "/.quillet-" + a random part + `suffix`: a hidden name for a
// file that is not finished yet.
std::string HiddenTempName(const std::string& folder, std::string_view suffix);

// The process's umask, read without changing it where the system allows.
mode_t CurrentUmask();

}  // namespace quillet
