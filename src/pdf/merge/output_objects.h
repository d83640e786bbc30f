#pragma once
// The output objects of one merge from number 3 on, serialized as soon as each
// is final and kept in number order in a few large buffers, so that neither a
// tree of copied values nor a second full copy of the file is ever held.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quillet {

class OutputObjects {
public:
    static constexpr std::int32_t kFirstNumber = 3;

    // Hands out the next output number. Numbers are reserved before the
    // objects that receive them are written, and written in the same order.
    std::int32_t ReserveNumber() { return kFirstNumber + reserved_++; }
    // Numbers handed out so far (the length of the output object list).
    std::int32_t ReservedCount() const { return reserved_; }
    // Objects written so far.
    std::size_t WrittenCount() const { return offsets_.size(); }

    // Starts the next object in number order: appends its "N 0 obj\n" line and
    // returns the buffer its body goes into. `bodySizeHint` is the expected
    // body length, used to keep large streams in one buffer.
    std::string& BeginObject(std::size_t bodySizeHint);
    // Closes the object begun last with "\nendobj\n".
    void EndObject();

    // Byte offsets of the objects from the start of the first buffer.
    const std::vector<std::int64_t>& Offsets() const { return offsets_; }
    std::int64_t ByteCount() const;
    // The buffers, in order; the caller may empty them while writing them out.
    std::vector<std::string>& Buffers() { return buffers_; }

private:
    std::vector<std::string> buffers_;
    std::int64_t bytesBeforeLast_ = 0;  // bytes in every buffer but the last
    std::vector<std::int64_t> offsets_;
    std::int32_t reserved_ = 0;
};

}  // namespace quillet
