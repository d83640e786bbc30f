/*
 * Builds one input's objects as text chunks plus a list of marks, each a text position and a value
 * for the combine stage to fill in. BeginObject opens an object, the append calls and Text() fill
 * its body, and EndObject closes it. Positions count across chunks, so text and marks must be
 * added in output order. Large stream data stay outside the text, in memory, a scratch file or the
 * input file.
 */
#include "pdf/merge/unit_objects.h"

#include "pdf/syntax/pdf_syntax.h"

namespace quillet {

namespace {
// Room a new chunk starts with: most chunks end within it.
constexpr std::size_t kChunkRoom = UnitObjects::kChunkBytes + (UnitObjects::kChunkBytes >> 2);
}  // namespace

std::string& UnitObjects::Text() {
    if (chunks_.empty()) chunks_.emplace_back().reserve(kChunkRoom);
    return chunks_.back();
}

void UnitObjects::BeginObject() {
    // Chunks change only here, between objects, so a long object may outgrow the limit. With a
    // capacity of 81920, a chunk closed at 70000 bytes has 11920 spare, over the eighth of 10240,
    // and is shrunk.
    if (!chunks_.empty() && chunks_.back().size() >= kChunkBytes) {
        std::string& closed = chunks_.back();
        if (closed.capacity() - closed.size() > closed.capacity() / 8) closed.shrink_to_fit();
        closedBytes_ += closed.size();
        chunks_.emplace_back().reserve(kChunkRoom);
    }
    Text();
    marks_.push_back(Mark{TextSize(), ++written_, MarkKind::Object});
}

void UnitObjects::AppendReference(std::int32_t number) {
    marks_.push_back(Mark{TextSize(), number, MarkKind::Reference});
    Text().append(" 0 R");
}

void UnitObjects::AppendPageReference(std::int32_t sourceNumber) {
    Text();
    marks_.push_back(Mark{TextSize(), sourceNumber, MarkKind::Page});
}

void UnitObjects::AppendMark(MarkKind kind, std::int32_t index) {
    Text();
    marks_.push_back(Mark{TextSize(), index, kind});
}

// The mark takes the index the piece is about to get, so each path below must push exactly one
// piece.
void UnitObjects::AppendData(std::string&& data) {
    marks_.push_back(Mark{TextSize(), static_cast<std::int32_t>(data_.size()), MarkKind::Data});
    // Only bytes kept in memory count: with 7 MiB held, a 2 MiB piece spills, yet a later 1 MiB
    // piece still fits.
    if (heldData_ + data.size() > kHeldDataBytes && !spillUnavailable_ && !spillFolder_.empty()) {
        if (!spill_) {
            spill_ = std::make_shared<SpillFile>();
            if (!spill_->Open(spillFolder_)) spill_.reset();
        }
        // Read before appending, since the old end of the scratch file is where this piece starts.
        const auto at = spill_ ? static_cast<std::uint64_t>(spill_->Size()) : 0;
        if (spill_ && !spill_->Failed() && spill_->Append(data)) {
            data_.push_back(DataPiece{{}, nullptr, at, data.size(), spill_});
            return;
        }
        spillUnavailable_ = true;  // keep the rest in memory
    }
    heldData_ += data.size();
    data_.push_back(DataPiece{std::move(data), nullptr, 0, 0, nullptr});
}

void UnitObjects::AppendFileRange(std::shared_ptr<const InputFile> file, std::uint64_t offset,
                                  std::uint64_t length) {
    marks_.push_back(Mark{TextSize(), static_cast<std::int32_t>(data_.size()), MarkKind::Data});
    data_.push_back(DataPiece{{}, std::move(file), offset, length, nullptr});
}

void UnitObjects::EndObject() { Text().append(kObjectEnd); }

void UnitObjects::ShrinkToFit() {
    if (!chunks_.empty()) chunks_.back().shrink_to_fit();
    marks_.shrink_to_fit();
    data_.shrink_to_fit();
}

std::size_t UnitObjects::HeldBytes() const {
    std::size_t bytes = marks_.capacity() * sizeof(Mark) + data_.capacity() * sizeof(DataPiece) +
                        pages_.size() * 4 * sizeof(std::int32_t);
    for (const std::string& chunk : chunks_) bytes += chunk.capacity();
    for (const DataPiece& piece : data_) bytes += piece.bytes.capacity();
    return bytes;
}

bool UnitObjects::KeepsFileOpen() const {
    for (const DataPiece& piece : data_)
        if (piece.file) return true;
    return false;
}

}  // namespace quillet
