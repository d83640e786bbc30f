/*
 * Accepts loopback connections on one background thread, notes the first line each client sends
 * and hands the notes over on request. The constructor binds, listens and starts the thread. Serve
 * then takes clients one at a time and, under mutex_, either counts a line as a marker or adds it
 * to seen_. Arrived acts as a client itself: it sends the marker line and waits on changed_ until
 * the count rises, by which time earlier connections have been recorded. The destructor ends the
 * loop through the wake pipe before it closes anything.
 */
#include "local_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <utility>
#include <stdexcept>

namespace quillet::test {
namespace {

constexpr const char* kMarker = "QUILLET-TEST-MARKER";

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// The first line the client sends, waiting a moment for it.
std::string FirstLine(int client) {
    std::string line;
    pollfd p{client, POLLIN, 0};
    char buffer[512];
    // Reading ends at a newline, at 4096 bytes, after two seconds without data, or when the peer
    // closes.
    while (line.find('\n') == std::string::npos && line.size() < 4096 && ::poll(&p, 1, 2000) == 1) {
        ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        line.append(buffer, static_cast<std::size_t>(n));
    }
    // Without a line break the search gives npos, so the whole text is kept.
    return line.substr(0, line.find_first_of("\r\n"));
}

}  // namespace

LocalListener::LocalListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the system choose; getsockname then overwrites address with the real port.
    sockaddr_in address = Loopback(0);
    socklen_t size = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd_, 64) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        ::pipe(wake_) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

LocalListener::~LocalListener() {
    char c = 0;
    if (::write(wake_[1], &c, 1) != 1) {
    }
    thread_.join();
    ::close(fd_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

void LocalListener::Serve() {
    for (;;) {
        pollfd p[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) continue;
        // Checked before accepting, so shutdown wins over clients still queued.
        if (p[1].revents) return;
        int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        std::string line = FirstLine(client);
        ::close(client);
        std::lock_guard lock(mutex_);
        if (line == kMarker) ++markers_;
        else seen_.push_back(line.empty() ? "(a connection that sent nothing)" : line);
        changed_.notify_all();
    }
}

std::vector<std::string> LocalListener::Arrived() {
    int markersBefore;
    {
        // The count is read before connecting, or the marker might already be included and the
        // wait would time out.
        std::lock_guard lock(mutex_);
        markersBefore = markers_;
    }
    int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(port_);
    if (client < 0 || ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("cannot reach the listener");
    std::string marker = std::string(kMarker) + "\n";
    if (::send(client, marker.data(), marker.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(marker.size()))
        throw std::runtime_error("cannot reach the listener");
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, std::chrono::seconds(60), [&] { return markers_ > markersBefore; }))
        throw std::runtime_error("the listener never saw its own marker");
    ::close(client);
    return std::exchange(seen_, {});
}

}  // namespace quillet::test
