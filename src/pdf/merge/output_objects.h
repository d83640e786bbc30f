#pragma once
// The output objects of one merge from number 3 on, serialized as soon as each
// is final and kept in number order in a list of segments, so that neither a
// tree of copied values nor a second full copy of the file is ever held.
// Small objects are gathered into buffers; large stream data become segments
// of their own without being copied. Once a spill folder is set, finished
// segments beyond a few MiB move into an anonymous spill file there, so the
// output's size never stays in memory. The spilled bytes come first, then the
// segments still held.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/merge/unit_objects.h"
#include "platform/spill_file.h"

namespace quillet {

class OutputObjects {
public:
    static constexpr std::int32_t kFirstNumber = 3;
    // Data at least this long are kept as segments of their own.
    static constexpr std::size_t kOwnSegmentBytes = std::size_t{64} << 10;
    // Finished segments held in memory beyond this go to the spill file.
    static constexpr std::size_t kSpillAfterBytes = std::size_t{2} << 20;

    // Lets finished segments move into a spill file in `folder` (the output's).
    // Without one, or when no file can be made there, everything stays in memory.
    void SetSpillFolder(std::u16string folder) { spillFolder_ = std::move(folder); }

    // Hands out the next output number. Numbers are reserved before the
    // objects that receive them are written, and written in the same order.
    std::int32_t ReserveNumber() { return kFirstNumber + reserved_++; }
    // Numbers handed out so far (the length of the output object list).
    std::int32_t ReservedCount() const { return reserved_; }
    // Objects written so far.
    std::size_t WrittenCount() const { return offsets_.size(); }

    // Starts the next object in number order: records its offset and writes
    // its "N 0 obj\n" line.
    void BeginObject();
    // Appends to the body of the object begun last.
    void Append(std::string_view bytes);
    // The same for bytes the caller gives away: large ones are kept as they are.
    void Append(std::string&& bytes);
    // Closes the object begun last with "\nendobj\n".
    void EndObject();
    // The three in one.
    void WriteObject(std::string_view body);

    // Reserves the unit's numbers and writes its objects under them: local
    // number n becomes the returned base + n. The unit's data pieces are
    // moved out of it.
    std::int32_t AppendUnit(UnitObjects& unit);

    // Byte offsets of the objects from the start of the first segment.
    const std::vector<std::int64_t>& Offsets() const { return offsets_; }
    std::int64_t ByteCount() const { return byteCount_; }
    // The bytes moved to the spill file, which come before the segments; null
    // when nothing was spilled.
    const SpillFile* Spilled() const { return spill_ ? spill_.get() : nullptr; }
    // The segments still in memory, in order; the caller may empty them while
    // writing them out.
    std::vector<std::string>& Segments() { return segments_; }

private:
    void StartBuffer();
    void SpillFinishedSegments();

    std::vector<std::string> segments_;
    bool bufferOpen_ = false;         // the last segment is a buffer still being filled
    std::size_t lastBufferBytes_ = 0;
    std::int64_t byteCount_ = 0;
    std::vector<std::int64_t> offsets_;
    std::int32_t reserved_ = 0;
    std::size_t heldBytes_ = 0;  // bytes of segments_ before the open buffer
    std::u16string spillFolder_;
    std::unique_ptr<SpillFile> spill_;
    bool spillUnavailable_ = false;
};

}  // namespace quillet
