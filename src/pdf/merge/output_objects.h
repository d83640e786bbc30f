#pragma once
// The output objects of one merge from number 3 on, serialized as soon as each
// is final and kept in number order as a list of pieces, so that neither a
// tree of copied values nor a second full copy of the file is ever held.
// Small objects are gathered into buffers; large stream data become pieces
// of their own without being copied, and data taken unchanged from an input
// stay in the input file (a range of it, copied to the output by the kernel
// when the file is written). Once a spill folder is set, finished buffers
// beyond a few MiB move into an anonymous spill file there, so the output's
// size never stays in memory.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "pdf/merge/unit_objects.h"
#include "platform/files.h"
#include "platform/mapped_file.h"
#include "platform/spill_file.h"

namespace quillet {

class OutputObjects {
public:
    static constexpr std::int32_t kFirstNumber = 3;
    // Data at least this long are kept as pieces of their own.
    static constexpr std::size_t kOwnSegmentBytes = std::size_t{64} << 10;
    // Finished pieces held in memory beyond this go to the spill file.
    static constexpr std::size_t kSpillAfterBytes = std::size_t{2} << 20;

    // Input files kept open until the output is written (InputFilesToKeepOpen);
    // ranges of further files are copied into the spill file at once (or
    // read into memory).
    std::size_t MaxOpenFiles() const { return maxOpenFiles_; }

    // Lets finished pieces move into a spill file in `folder` (the output's).
    // Without one, or when no file can be made there, everything stays in memory.
    void SetSpillFolder(std::u16string folder) { spillFolder_ = std::move(folder); }
    const std::u16string& SpillFolder() const { return spillFolder_; }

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
    // The same for `length` bytes of an open input file from `offset` on.
    void AppendFileRange(const std::shared_ptr<const InputFile>& file, std::uint64_t offset, std::uint64_t length);
    // The same for `length` bytes of a scratch file from `offset` on.
    void AppendSpillRange(const SpillFile& source, std::uint64_t offset, std::uint64_t length);
    // Closes the object begun last with "\nendobj\n".
    void EndObject();
    // The three in one.
    void WriteObject(std::string_view body);

    // Reserves the unit's numbers and writes its objects under them: local
    // number n becomes the returned base + n; its Name and FieldHead marks
    // become `texts`. The unit's data pieces are moved out of it.
    std::int32_t AppendUnit(UnitObjects& unit, const MarkTexts& texts = {});

    // Byte offsets of the objects from the start of the first piece.
    const std::vector<std::int64_t>& Offsets() const { return offsets_; }
    std::int64_t ByteCount() const { return byteCount_; }
    // Bytes moved to the spill file so far.
    std::int64_t SpilledBytes() const { return spill_ ? spill_->Size() : 0; }
    // True when part of the output could not be set aside or read, so the
    // output is incomplete.
    bool Failed() const { return failed_ || (spill_ && spill_->Failed()); }
    // Why setting the output aside failed, when the system said.
    FileProblem SpillProblem() const { return spill_ ? spill_->Problem() : FileProblem::None; }
    // The path of an input whose data the output copies (or copied) and
    // which changed since it was opened; empty when none did. Looked at once
    // the output is written: the copies from it may not be its data.
    std::u16string ChangedInput() const;

    // The output in order, as pieces to write; they stay valid while this
    // object lives and is not appended to.
    std::vector<FilePiece> Pieces() const;
    // Appends the whole output to `out`; false when part of it cannot be read.
    bool AppendTo(std::string& out) const;

private:
    struct Piece {
        enum class Kind { Memory, Spilled, File };
        Kind kind = Kind::Memory;
        std::string bytes;                      // Memory
        std::shared_ptr<const InputFile> file;  // File
        std::int64_t offset = 0;                // Spilled, File: the range
        std::int64_t length = 0;
    };
    void StartBuffer();
    void FinishBuffer();
    void SpillFinishedPieces();
    bool OpenSpill();
    // Copies `size` bytes at `start` of `fd` to the end of the spill file
    // (which must be open) as a piece of the output.
    void AppendSpilledCopy(int fd, std::int64_t start, std::int64_t size);

    std::vector<Piece> pieces_;
    bool bufferOpen_ = false;  // the last piece is a buffer still being filled
    std::size_t lastBufferBytes_ = 0;
    std::int64_t byteCount_ = 0;
    std::vector<std::int64_t> offsets_;
    std::int32_t reserved_ = 0;
    std::size_t heldBytes_ = 0;  // bytes of finished memory pieces
    std::size_t firstHeld_ = 0;  // no memory piece before this index
    std::u16string spillFolder_;
    std::unique_ptr<SpillFile> spill_;
    bool spillUnavailable_ = false;
    std::unordered_set<const InputFile*> openFiles_;
    std::size_t maxOpenFiles_ = InputFilesToKeepOpen();
    bool failed_ = false;
    std::u16string changedInput_;  // an input found changed when a range of it was copied
};

}  // namespace quillet
