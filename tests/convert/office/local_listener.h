#pragma once
// A TCP listener on 127.0.0.1 at a port the system picks, which records every
// connection that arrives (with the first line of its request) and closes it
// at once, so that a client never waits on it.
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillet::test {

class LocalListener {
public:
    LocalListener();
    ~LocalListener();
    LocalListener(const LocalListener&) = delete;
    LocalListener& operator=(const LocalListener&) = delete;

    int Port() const { return port_; }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // The connections that arrived since the last call: a marker connection
    // of our own is made and waited for (connections are taken in the order
    // they arrive), so none that came earlier is still on its way.
    std::vector<std::string> Arrived();

private:
    void Serve();

    int fd_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> seen_;  // request lines, markers included
    int markers_ = 0;
    std::thread thread_;
};

}  // namespace quillet::test
