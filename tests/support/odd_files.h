#pragma once
// Files that are not regular files, made for tests: FIFOs, sockets and
// symbolic links. A FifoWatchdog keeps a test that wrongly blocks on one of
// its FIFOs from hanging: after a delay it keeps opening them for writing,
// which wakes a blocked reader, and it records that it had to.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillet::test {

bool MakeFifo(const std::string& path);
// A listening Unix socket bound at `path`; it stays bound until the process
// ends or the file is removed. False when no socket could be made.
bool MakeSocket(const std::string& path);
bool MakeSymlink(const std::string& target, const std::string& path);

class FifoWatchdog {
public:
    FifoWatchdog(std::vector<std::string> fifos, std::chrono::seconds delay = std::chrono::seconds(20));
    ~FifoWatchdog();
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

    // True when something blocked on a FIFO long enough for the watchdog to
    // step in.
    bool Fired() const { return fired_; }

private:
    std::vector<std::string> fifos_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

}  // namespace quillet::test
