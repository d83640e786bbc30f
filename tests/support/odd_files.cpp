/*
 * Wraps the POSIX calls that make special files, returning false on failure, and runs the
 * watchdog's thread. That thread and the destructor share stop_ under mutex_, and wake_ cuts the
 * thread's waits short.
 */
#include "odd_files.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace quillet::test {

bool MakeFifo(const std::string& path) { return ::mkfifo(path.c_str(), 0644) == 0; }

bool MakeSocket(const std::string& path) {
    sockaddr_un address{};
    // The path must leave room for its terminating zero: with a 108-byte sun_path, 107 characters
    // still fit.
    if (path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0) {
        ::close(fd);
        return false;
    }
    return true;  // the descriptor stays open for the rest of the test run
}

bool MakeSymlink(const std::string& target, const std::string& path) {
    return ::symlink(target.c_str(), path.c_str()) == 0;
}

FifoWatchdog::FifoWatchdog(std::vector<std::string> fifos, std::chrono::seconds delay)
    : fifos_(std::move(fifos)) {
    thread_ = std::thread([this, delay] {
        std::unique_lock<std::mutex> lock(mutex_);
        // True means that the watchdog was destroyed before the delay ran out, so fired_ stays
        // false.
        if (wake_.wait_for(lock, delay, [this] { return stop_; })) return;
        while (!stop_) {
            fired_ = true;
            // A writer appearing and leaving again lets a blocked open return
            // and the read after it end.
            for (const std::string& fifo : fifos_) {
                // On Linux, opening a FIFO for both reading and writing succeeds without a
                // partner, so the watchdog can't block here itself.
                int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) ::close(fd);
            }
            wake_.wait_for(lock, std::chrono::milliseconds(200), [this] { return stop_; });
        }
    });
}

FifoWatchdog::~FifoWatchdog() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    // The thread uses the members, so it must end before they are destroyed.
    thread_.join();
}

}  // namespace quillet::test
