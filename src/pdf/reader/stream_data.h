#pragma once
// The data of a PDF stream as stored (still encoded). Data read from a file
// are a view of the file's bytes with their offset there, so a stream
// resolved, copied or cached costs no copy of its data, and the merger can
// copy them to the output straight from the file; data given to a stream in
// memory are its own bytes. A view is read-only: changing the data first
// gives the stream bytes of its own.
//
// A view stays valid as long as the document that read it is open; streams
// read from a document do not outlive it.
#include <cstdint>
#include <string>
#include <string_view>

namespace quillet {

class StreamData {
public:
    StreamData() = default;
    StreamData(std::string bytes) : owned_(std::move(bytes)) {}
    StreamData(const char* bytes) : owned_(bytes) {}
    // `bytes` of the file, starting at `offset` in it.
    static StreamData InFile(std::string_view bytes, std::uint64_t offset) {
        StreamData data;
        data.view_ = bytes;
        data.offset_ = offset;
        data.inFile_ = true;
        return data;
    }

    StreamData(const StreamData&) = default;
    StreamData& operator=(const StreamData&) = default;
    // A move leaves the source empty.
    StreamData(StreamData&& other) noexcept { *this = std::move(other); }
    StreamData& operator=(StreamData&& other) noexcept {
        if (this == &other) return *this;
        owned_ = std::move(other.owned_);
        view_ = other.view_;
        offset_ = other.offset_;
        inFile_ = other.inFile_;
        other.clear();
        return *this;
    }

    std::string_view View() const { return inFile_ ? view_ : std::string_view(owned_); }
    operator std::string_view() const { return View(); }
    std::size_t size() const { return View().size(); }
    bool empty() const { return View().empty(); }
    char operator[](std::size_t i) const { return View()[i]; }

    // Whether the data are a view of the file, and where they start in it.
    bool IsInFile() const { return inFile_; }
    std::uint64_t FileOffset() const { return offset_; }

    // The bytes to change; a view becomes bytes of the stream's own first.
    std::string& Bytes() {
        if (inFile_) {
            owned_.assign(view_);
            view_ = {};
            inFile_ = false;
        }
        return owned_;
    }

    void clear() {
        owned_.clear();
        view_ = {};
        offset_ = 0;
        inFile_ = false;
    }

    friend bool operator==(const StreamData& a, std::string_view b) { return a.View() == b; }

private:
    std::string owned_;
    std::string_view view_;
    std::uint64_t offset_ = 0;
    bool inFile_ = false;
};

}  // namespace quillet
