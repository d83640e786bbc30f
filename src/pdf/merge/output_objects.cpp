/*
 * Builds the output as an ordered list of pieces, each holding bytes in memory, a range of the
 * spill file or a range of an input file. Appends add to the end of that list and to the running
 * byte count, from which each object's offset is taken, so calls must come in output order.
 * Finished memory pieces are counted, and once they reach the limit they move to the spill file
 * while keeping their place in the list. A unit is written by replaying its text and filling in
 * numbers, names and data at its marks. At the end the pieces are either handed out for writing or
 * read back into one string.
 */
#include "pdf/merge/output_objects.h"

#include <algorithm>
#include <charconv>

#include "pdf/syntax/pdf_syntax.h"
#include "platform/files.h"

namespace quillet {
namespace {
// Buffers grow from small to large, so that a small merge stays small and a
// large file is written with a handful of calls.
constexpr std::size_t kFirstBufferBytes = std::size_t{256} << 10;
constexpr std::size_t kLargestBufferBytes = std::size_t{1} << 20;
}  // namespace

// A failed attempt is remembered, so later calls return false at once instead of trying the folder
// again.
bool OutputObjects::OpenSpill() {
    if (spill_) return true;
    if (spillFolder_.empty() || spillUnavailable_) return false;
    spill_ = std::make_unique<SpillFile>();
    if (spill_->Open(spillFolder_)) return true;
    spill_.reset();
    spillUnavailable_ = true;  // keep everything in memory instead
    return false;
}

// Each piece records its own range of the spill file, so pieces may go there
// in any order.
void OutputObjects::SpillFinishedPieces() {
    if (!OpenSpill()) return;
    // An open buffer is the last piece and may still grow, so it stays in memory.
    const std::size_t finished = bufferOpen_ ? pieces_.size() - 1 : pieces_.size();
    for (std::size_t i = firstHeld_; i < finished; ++i) {
        Piece& piece = pieces_[i];
        if (piece.kind != Piece::Kind::Memory) continue;
        const std::int64_t at = spill_->Size();
        spill_->Append(piece.bytes);  // a failure shows in Failed()
        const auto length = static_cast<std::int64_t>(piece.bytes.size());
        // Swapping with an empty string gives the memory back; clear() could keep the capacity
        // allocated.
        std::string().swap(piece.bytes);
        piece.kind = Piece::Kind::Spilled;
        piece.offset = at;
        piece.length = length;
    }
    // Neighbouring ranges of the spill file become one.
    std::size_t kept = firstHeld_;
    // For example, spilled ranges 0+300 and 300+200 become 0+500. The comparison also reaches the
    // piece just before firstHeld_, so a run continues across calls. A piece of another kind in
    // between, or ranges spilled out of output order, keeps them apart.
    for (std::size_t i = firstHeld_; i < finished; ++i) {
        Piece& piece = pieces_[i];
        if (kept > 0 && piece.kind == Piece::Kind::Spilled && pieces_[kept - 1].kind == Piece::Kind::Spilled &&
            pieces_[kept - 1].offset + pieces_[kept - 1].length == piece.offset) {
            pieces_[kept - 1].length += piece.length;
            continue;
        }
        if (kept != i) pieces_[kept] = std::move(piece);
        ++kept;
    }
    pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(kept),
                  pieces_.begin() + static_cast<std::ptrdiff_t>(finished));
    // Everything before this index is now a spilled or file piece, so the next call need not look
    // at it again.
    firstHeld_ = kept;
    heldBytes_ = 0;
}

// A buffer's bytes count as held only from here on; while it is open, heldBytes_ leaves them out.
void OutputObjects::FinishBuffer() {
    if (!bufferOpen_) return;
    heldBytes_ += pieces_.back().bytes.size();
    bufferOpen_ = false;
}

void OutputObjects::StartBuffer() {
    FinishBuffer();
    // This runs before the new piece is added, because spilling erases and shifts elements of
    // pieces_.
    if (heldBytes_ >= kSpillAfterBytes) SpillFinishedPieces();
    // Successive buffers reserve 256 KiB, 512 KiB and then 1 MiB each.
    std::size_t size = lastBufferBytes_ == 0 ? kFirstBufferBytes : std::min(kLargestBufferBytes, 2 * lastBufferBytes_);
    pieces_.emplace_back();
    pieces_.back().bytes.reserve(size);
    lastBufferBytes_ = size;
    bufferOpen_ = true;
}

void OutputObjects::Append(std::string_view bytes) {
    byteCount_ += static_cast<std::int64_t>(bytes.size());
    while (!bytes.empty()) {
        // The reserved capacity marks a full buffer, so appending never reallocates its string.
        if (!bufferOpen_ || pieces_.back().bytes.size() == pieces_.back().bytes.capacity()) StartBuffer();
        // Taken anew in each round, since StartBuffer may move the elements of pieces_.
        std::string& buffer = pieces_.back().bytes;
        std::size_t take = std::min(bytes.size(), buffer.capacity() - buffer.size());
        buffer.append(bytes.data(), take);
        bytes.remove_prefix(take);
    }
}

void OutputObjects::Append(std::string&& bytes) {
    if (bytes.size() < kOwnSegmentBytes) {
        Append(std::string_view(bytes));
        return;
    }
    byteCount_ += static_cast<std::int64_t>(bytes.size());
    // Closing the buffer keeps the order: later small appends open a new buffer behind this piece
    // instead of filling the earlier one.
    FinishBuffer();
    heldBytes_ += bytes.size();
    Piece piece;
    piece.bytes = std::move(bytes);
    pieces_.push_back(std::move(piece));
    if (heldBytes_ >= kSpillAfterBytes) SpillFinishedPieces();
}

void OutputObjects::AppendFileRange(const std::shared_ptr<const InputFile>& file, std::uint64_t offset,
                                    std::uint64_t length) {
    if (length == 0) return;
    const auto start = static_cast<std::int64_t>(offset);
    const auto size = static_cast<std::int64_t>(length);
    // A file already in openFiles_ takes this branch never, whatever the limit, since its
    // descriptor is held anyway.
    if (!openFiles_.contains(file.get()) && openFiles_.size() >= maxOpenFiles_) {
        // Too many files open already: copy the range now.
        if (OpenSpill()) {
            AppendSpilledCopy(file->Fd(), start, size);
        } else {
            std::string bytes;
            if (!ReadFileRange(file->Fd(), start, size, bytes)) failed_ = true;
            // A short read is padded to the full length, so that byteCount_ and the offsets of
            // later objects still agree with the pieces.
            bytes.resize(length);
            Append(std::move(bytes));
        }
        // Checked after the copy, because no piece refers to this file and ChangedInput() could
        // not find it through the list later.
        if (changedInput_.empty() && file->Changed()) {
            changedInput_ = file->Path();
            failed_ = true;
        }
        return;
    }
    openFiles_.insert(file.get());
    FinishBuffer();
    Piece piece;
    piece.kind = Piece::Kind::File;
    piece.file = file;
    piece.offset = start;
    piece.length = size;
    pieces_.push_back(std::move(piece));
    byteCount_ += size;
}

void OutputObjects::AppendSpilledCopy(int fd, std::int64_t start, std::int64_t size) {
    FinishBuffer();
    // Read before appending: the present end of the spill file is where the copy begins.
    const std::int64_t at = spill_->Size();
    spill_->AppendRange(fd, start, size);  // a failure shows in Failed()
    Piece piece;
    piece.kind = Piece::Kind::Spilled;
    piece.offset = at;
    piece.length = size;
    pieces_.push_back(std::move(piece));
    byteCount_ += size;
}

void OutputObjects::AppendSpillRange(const SpillFile& source, std::uint64_t offset, std::uint64_t length) {
    if (length == 0) return;
    const auto start = static_cast<std::int64_t>(offset);
    const auto size = static_cast<std::int64_t>(length);
    if (OpenSpill()) {
        AppendSpilledCopy(source.Fd(), start, size);
        return;
    }
    std::string bytes;
    if (!source.ReadRange(start, size, bytes)) failed_ = true;
    bytes.resize(length);
    Append(std::move(bytes));
}

void OutputObjects::BeginObject() {
    // The offset is that of the header line, so it is recorded before the header is appended.
    offsets_.push_back(byteCount_);
    std::string line;
    // The first object has offsets_.size() == 1 and gets 3 + 1 - 1 = 3. The number comes from the
    // count of objects begun, not from reserved_, so objects must be begun in the order their
    // numbers were reserved.
    AppendObjectHeader(line, kFirstNumber + static_cast<std::int64_t>(offsets_.size()) - 1);
    Append(std::string_view(line));
}

void OutputObjects::EndObject() { Append(kObjectEnd); }

std::int32_t OutputObjects::AppendUnit(UnitObjects& unit, const MarkTexts& texts) {
    // Local numbers start at 1: with two numbers already reserved, base is 3 - 1 + 2 = 4 and local
    // 1 becomes 5, the next free number.
    const std::int32_t base = kFirstNumber - 1 + reserved_;
    reserved_ += unit.ReservedCount();
    const std::vector<std::string>& chunks = unit.TextChunks();
    std::vector<DataPiece>& data = unit.DataPieces();
    // The text up to position `end`, across chunk boundaries.
    std::size_t chunk = 0;
    std::uint64_t chunkStart = 0;
    std::uint64_t done = 0;
    // With chunks of 5 and 3 bytes and `end` 7, the first round appends 5 bytes and moves to the
    // next chunk, the second appends 2. `done` persists between calls, so marks must come in
    // ascending position.
    auto copyUpTo = [&](std::uint64_t end) {
        while (done < end && chunk < chunks.size()) {
            const std::string& text = chunks[chunk];
            const std::uint64_t chunkEnd = chunkStart + text.size();
            const std::uint64_t stop = std::min(end, chunkEnd);
            Append(std::string_view(text).substr(done - chunkStart, stop - done));
            done = stop;
            if (done == chunkEnd) {
                ++chunk;
                chunkStart = chunkEnd;
            }
        }
    };
    char digits[16];
    for (const UnitObjects::Mark& mark : unit.Marks()) {
        copyUpTo(mark.at);
        switch (mark.kind) {
        case UnitObjects::MarkKind::Object:
            BeginObject();
            break;
        // Only the digits are written here, while a Page mark also writes " 0 R", since its whole
        // value may have to be null instead.
        case UnitObjects::MarkKind::Reference: {
            auto end = std::to_chars(digits, digits + sizeof digits, base + mark.value).ptr;
            Append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
            break;
        }
        case UnitObjects::MarkKind::Page: {
            const std::int32_t page = unit.PageNumber(mark.value);
            if (page > 0) {
                auto end = std::to_chars(digits, digits + sizeof digits, base + page).ptr;
                Append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
                Append(std::string_view(" 0 R"));
            } else {
                Append(std::string_view("null"));
            }
            break;
        }
        case UnitObjects::MarkKind::Name:
        case UnitObjects::MarkKind::FieldHead: {
            const std::vector<std::string>& all =
                mark.kind == UnitObjects::MarkKind::Name ? texts.names : texts.fieldHeads;
            const auto index = static_cast<std::size_t>(mark.value);
            // An index past the end of the list gives null for a Name and nothing at all for a
            // FieldHead.
            if (index < all.size())
                Append(std::string_view(all[index]));
            else if (mark.kind == UnitObjects::MarkKind::Name)
                Append(std::string_view("null"));
            break;
        }
        case UnitObjects::MarkKind::Data: {
            DataPiece& piece = data[static_cast<std::size_t>(mark.value)];
            if (piece.file)
                AppendFileRange(piece.file, piece.offset, piece.length);
            else if (piece.spill)
                AppendSpillRange(*piece.spill, piece.offset, piece.length);
            else
                Append(std::move(piece.bytes));
            // Resetting the entry drops its hold on its source as soon as the data are placed.
            piece = DataPiece{};
            break;
        }
        }
    }
    // The text behind the last mark, or all of it when there are no marks.
    copyUpTo(unit.TextSize());
    return base;
}

void OutputObjects::WriteObject(std::string_view body) {
    BeginObject();
    Append(body);
    EndObject();
}

std::u16string OutputObjects::ChangedInput() const {
    if (!changedInput_.empty()) return changedInput_;
    std::unordered_set<const InputFile*> checked;
    for (const Piece& piece : pieces_) {
        // Several pieces often share one input; the set has each file checked once.
        if (piece.kind != Piece::Kind::File || !checked.insert(piece.file.get()).second) continue;
        if (piece.file->Changed()) return piece.file->Path();
    }
    return {};
}

// File and spill pieces carry descriptors still owned by this object's inputs and spill file.
std::vector<FilePiece> OutputObjects::Pieces() const {
    std::vector<FilePiece> out;
    out.reserve(pieces_.size());
    for (const Piece& piece : pieces_) {
        switch (piece.kind) {
        case Piece::Kind::Memory:
            out.push_back(FilePiece{piece.bytes});
            break;
        case Piece::Kind::Spilled:
            out.push_back(FilePiece{{}, nullptr, spill_->Fd(), piece.offset, piece.length});
            break;
        case Piece::Kind::File:
            out.push_back(FilePiece{{}, nullptr, piece.file->Fd(), piece.offset, piece.length});
            break;
        }
    }
    return out;
}

// On failure, the pieces read before the failing one remain in `out`.
bool OutputObjects::AppendTo(std::string& out) const {
    for (const Piece& piece : pieces_) {
        bool ok = true;
        switch (piece.kind) {
        case Piece::Kind::Memory:
            out.append(piece.bytes);
            break;
        case Piece::Kind::Spilled:
            ok = spill_->ReadRange(piece.offset, piece.length, out);
            break;
        case Piece::Kind::File:
            ok = ReadFileRange(piece.file->Fd(), piece.offset, piece.length, out);
            break;
        }
        if (!ok) return false;
    }
    return true;
}

}  // namespace quillet
