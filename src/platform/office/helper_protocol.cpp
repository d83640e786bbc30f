/*
 * Turns field lists into length-prefixed bytes and back, and moves them over a descriptor. Writing
 * encodes the whole message first and loops until the bytes are out. Reading alternates between
 * parsing what the reader has buffered and polling for more, so the same reader must be passed for
 * each read of one stream: it may already hold the start of the next message.
 */
#include "platform/office/helper_protocol.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace quillet::office {
namespace {

void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Needs pos <= in.size(), or the unsigned subtraction would wrap; on false, pos is unchanged.
bool GetU32(std::string_view in, std::size_t& pos, std::uint32_t& v) {
    if (in.size() - pos < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[pos + i])) << (8 * i);
    pos += 4;
    return true;
}

}  // namespace

// {"exit"} becomes 12 bytes: the count 1 in four, the length 4 in four, then the text.
std::string EncodeMessage(const Message& message) {
    std::string out;
    PutU32(out, static_cast<std::uint32_t>(message.size()));
    for (const std::string& field : message) {
        PutU32(out, static_cast<std::uint32_t>(field.size()));
        out += field;
    }
    return out;
}

// Parsing restarts at the front on each call, and bytes are erased only once a message is
// complete, so a partial one stays buffered for the next try.
std::optional<Message> MessageReader::Next(bool& broken) {
    broken = false;
    std::string_view in(buffer_);
    std::size_t pos = 0;
    std::uint32_t count = 0;
    if (!GetU32(in, pos, count)) return std::nullopt;
    if (count > kMaxFields) {
        broken = true;
        return std::nullopt;
    }
    Message message;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t length = 0;
        if (!GetU32(in, pos, length)) return std::nullopt;
        // Checked before waiting for the field's bytes, so an oversized length is refused at once.
        // Here pos already includes the count and length words.
        if (length > kMaxMessageBytes || pos + length > kMaxMessageBytes) {
            broken = true;
            return std::nullopt;
        }
        if (in.size() - pos < length) return std::nullopt;
        message.emplace_back(in.substr(pos, length));
        pos += length;
    }
    buffer_.erase(0, pos);
    return message;
}

bool WriteMessage(int fd, const Message& message) {
    std::string bytes = EncodeMessage(message);
    std::size_t done = 0;
    while (done < bytes.size()) {
        // On a socket, a vanished peer must not raise SIGPIPE in the program.
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        // Descriptors that are not sockets, such as pipes, refuse send() and get a plain write().
        if (n < 0 && errno == ENOTSOCK) n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

ReadResult ReadMessage(int fd, MessageReader& reader, Message& message,
                       std::chrono::steady_clock::time_point deadline, const CancelToken& cancel) {
    // A request that can be cancelled is looked at often; one that cannot
    // sleeps in long slices.
    const long slice = &cancel == &NeverCancelled() ? 60000 : 50;
    using namespace std::chrono;
    // The buffer is tried first, so a message already received is returned even when the deadline
    // has passed or the request was cancelled.
    for (;;) {
        bool broken = false;
        if (auto next = reader.Next(broken)) {
            message = std::move(*next);
            return ReadResult::Ok;
        }
        if (broken) return ReadResult::Malformed;
        if (cancel.IsCancelled()) return ReadResult::Cancelled;
        auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        if (left <= 0) return ReadResult::TimedOut;
        pollfd p{fd, POLLIN, 0};
        int r = ::poll(&p, 1, static_cast<int>(left > slice ? slice : left));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return ReadResult::Closed;
        // Only the slice ended; the top of the loop decides whether to go on.
        if (r == 0) continue;
        char chunk[65536];
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return ReadResult::Closed;
        reader.Append(std::string_view(chunk, static_cast<std::size_t>(n)));
        if (reader.Pending() > kMaxMessageBytes + 1024) return ReadResult::Malformed;
    }
}

}  // namespace quillet::office
