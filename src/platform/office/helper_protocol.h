#pragma once
// The messages between the office export and its helper process.
//
// A message is a list of byte-string fields. On the pipe it is a 32-bit
// little-endian field count, then each field as a 32-bit little-endian length
// and its bytes. Sizes are bounded so a confused peer cannot make the other
// side allocate without limit.
//
// Requests (the first field names them) and their replies:
//   convert URL OPTIONS TYPE PDFURL PDFPATH FALLBACK
//       -> ok LOADEDTYPE SAVED VIA | error KIND TEXT
//       loads the document at URL with the load OPTIONS; when it loaded as
//       document type TYPE, exports it as PDF to PDFURL (PDFPATH on disk);
//       then unloads it. SAVED is "1" when the PDF was written, else "0"; VIA
//       is "kit", or "soffice" when LibreOfficeKit could not load the document
//       and LibreOffice's own headless conversion with the export filter
//       FALLBACK (empty: none) wrote it. KIND is "password" when the document
//       asked for one, else "load".
//   exit -> (the helper ends without replying)
// When it starts, the helper sends "ready", or "failed TEXT" before it ends.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cancel_token.h"

namespace quillet::office {

using Message = std::vector<std::string>;

inline constexpr std::size_t kMaxFields = 16;
inline constexpr std::size_t kMaxMessageBytes = 1 << 20;  // one whole message

// Document types as the helper reports them (LibreOfficeKit's numbering).
inline constexpr int kDocTypeText = 0;
inline constexpr int kDocTypePresentation = 2;

std::string EncodeMessage(const Message& message);

// Appends bytes read from a pipe and takes complete messages off the front.
class MessageReader {
public:
    void Append(std::string_view bytes) { buffer_.append(bytes); }
    // A complete message, nothing yet (nullopt with `broken` false), or a
    // malformed stream (nullopt with `broken` true).
    std::optional<Message> Next(bool& broken);
    std::size_t Pending() const { return buffer_.size(); }

private:
    std::string buffer_;
};

// Writes the whole message to `fd`; false when the pipe is closed or fails.
bool WriteMessage(int fd, const Message& message);

enum class ReadResult { Ok, TimedOut, Cancelled, Closed, Malformed };

// Reads one message from `fd`, waiting until `deadline` at most, and ending
// early when `cancel` is set (it is looked at several times a second).
ReadResult ReadMessage(int fd, MessageReader& reader, Message& message,
                       std::chrono::steady_clock::time_point deadline,
                       const CancelToken& cancel = NeverCancelled());

}  // namespace quillet::office
