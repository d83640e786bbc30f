#pragma once
// The objects one input contributes to a merge, serialized with input-local
// numbers 1, 2, …, k in number order. Wherever an output number belongs (an
// object's own header, a reference to another object of the input) the text
// holds a mark instead of digits, so that the combine stage writes the
// objects under their final numbers (local number + the input's base)
// without parsing them again. Large stream data are pieces of their own and
// are never copied into the text: data of the input file stay there, as a
// range of the open file, until the output is written.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/files.h"
#include "platform/spill_file.h"

namespace quillet {

// Stream data the output takes as they are: bytes held in memory, a range
// of an open input file, or a range of the unit's scratch file.
struct DataPiece {
    std::string bytes;
    std::shared_ptr<const InputFile> file;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    std::shared_ptr<const SpillFile> spill;
};

// What the combine stage writes for a unit's Name and FieldHead marks, by
// their index.
struct MarkTexts {
    std::vector<std::string> names;
    std::vector<std::string> fieldHeads;
};

class UnitObjects {
public:
    // Stream data at least this long become pieces of their own.
    static constexpr std::size_t kOwnPieceBytes = std::size_t{64} << 10;
    // The text is kept in chunks: one object never spans two, and a new one
    // starts once a chunk holds this much, so the text grows without ever
    // being moved to a larger buffer.
    static constexpr std::size_t kChunkBytes = std::size_t{64} << 10;
    // Data pieces given to the unit beyond this many bytes go to a scratch
    // file of its own in the spill folder (memory without one, or when no
    // file can be made there):
    // the data of an encrypted input are all the unit's own, decrypted, and
    // would otherwise stay in memory until the unit is combined.
    static constexpr std::size_t kHeldDataBytes = std::size_t{8} << 20;

    enum class MarkKind : std::uint8_t {
        Object,     // an object starts here: its header "N 0 obj\n" goes in front
        Reference,  // the digits of a reference's number go here (" 0 R" follows in the text)
        Data,       // a data piece goes here
        Page,       // a whole reference to a page of the input, or null when it was not collected
        Name,       // a named destination of the input, as the output calls it
        FieldHead,  // the name (and defaults) of a top-level form field, as the output gives them
    };
    struct Mark {
        std::uint64_t at = 0;  // position in the text (counted across its chunks)
        // Local number, the index of the data piece, (Page) the page's
        // source object number, (Name) the index of the name among the
        // input's destination names, (FieldHead) the index of the field
        // among its top-level fields.
        std::int32_t value = 0;
        MarkKind kind = MarkKind::Object;
    };

    // Hands out the next local number. Numbers are reserved before the
    // objects that receive them are written, and written in the same order.
    std::int32_t ReserveNumber() { return ++reserved_; }

    // Lets held data move into a scratch file in `folder` (the output's).
    void SetSpillFolder(std::u16string folder) { spillFolder_ = std::move(folder); }
    std::int32_t ReservedCount() const { return reserved_; }
    std::int32_t WrittenCount() const { return written_; }

    // Starts the next object in number order.
    void BeginObject();
    // The body of the object begun last is appended here directly.
    std::string& Text();
    // A reference to local object `number`.
    void AppendReference(std::int32_t number);
    // A reference to the page that is source object `sourceNumber`. The
    // page may be collected later: the reference is settled when the unit
    // is combined, and is null for a page that never was.
    void AppendPageReference(std::int32_t sourceNumber);
    // Text the combine stage decides, once it knows the inputs before this
    // one: a destination name and a field's name (see MarkTexts).
    void AppendMark(MarkKind kind, std::int32_t index);
    // Data appended as a piece of its own.
    void AppendData(std::string&& data);
    // `length` bytes of the open input file from `offset` on.
    void AppendFileRange(std::shared_ptr<const InputFile> file, std::uint64_t offset, std::uint64_t length);
    // Closes the object begun last.
    void EndObject();

    // Records that the page which is source object `sourceNumber` has
    // local number `localNumber`; a page collected twice keeps the first.
    void NotePage(std::int32_t sourceNumber, std::int32_t localNumber) { pages_.try_emplace(sourceNumber, localNumber); }
    // The local number of that page, or 0 when it was not collected.
    std::int32_t PageNumber(std::int32_t sourceNumber) const {
        auto it = pages_.find(sourceNumber);
        return it == pages_.end() ? 0 : it->second;
    }

    // The text in its chunks, and its length.
    const std::vector<std::string>& TextChunks() const { return chunks_; }
    std::uint64_t TextSize() const { return closedBytes_ + (chunks_.empty() ? 0 : chunks_.back().size()); }
    const std::vector<Mark>& Marks() const { return marks_; }
    std::vector<DataPiece>& DataPieces() { return data_; }
    // Lets go of the room the text and marks grew into beyond their size:
    // a finished unit may wait a while to be combined.
    void ShrinkToFit();
    // The memory the unit's objects hold.
    std::size_t HeldBytes() const;
    // Whether a data piece is a range of an input file, which stays open
    // until the output is written.
    bool KeepsFileOpen() const;

private:
    std::vector<std::string> chunks_;
    std::uint64_t closedBytes_ = 0;  // in the chunks before the last
    std::vector<Mark> marks_;
    std::vector<DataPiece> data_;
    std::size_t heldData_ = 0;           // bytes of the data pieces in memory
    std::shared_ptr<SpillFile> spill_;   // the scratch file, once one is needed
    bool spillUnavailable_ = false;
    std::u16string spillFolder_;
    std::int32_t reserved_ = 0;
    std::int32_t written_ = 0;
    std::unordered_map<std::int32_t, std::int32_t> pages_;  // source number -> local number
};

}  // namespace quillet
