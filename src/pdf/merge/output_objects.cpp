#include "pdf/merge/output_objects.h"

#include <algorithm>
#include <charconv>

#include "pdf/syntax/pdf_syntax.h"

namespace quillet {
namespace {
// Buffers grow from small to large, so that a small merge stays small and a
// large file is written with a handful of calls.
constexpr std::size_t kFirstBufferBytes = std::size_t{256} << 10;
constexpr std::size_t kLargestBufferBytes = std::size_t{1} << 20;
}  // namespace

void OutputObjects::SpillFinishedSegments() {
    if (spillFolder_.empty() || spillUnavailable_) return;
    if (!spill_) {
        spill_ = std::make_unique<SpillFile>();
        if (!spill_->Open(spillFolder_)) {
            spill_.reset();
            spillUnavailable_ = true;  // keep everything in memory instead
            return;
        }
    }
    std::size_t finished = bufferOpen_ ? segments_.size() - 1 : segments_.size();
    for (std::size_t i = 0; i < finished; ++i) spill_->Append(segments_[i]);  // a failure shows in Failed()
    segments_.erase(segments_.begin(), segments_.begin() + static_cast<std::ptrdiff_t>(finished));
    heldBytes_ = 0;
}

void OutputObjects::StartBuffer() {
    if (bufferOpen_) {
        heldBytes_ += segments_.back().size();  // the full buffer is finished now
        bufferOpen_ = false;
    }
    if (heldBytes_ >= kSpillAfterBytes) SpillFinishedSegments();
    std::size_t size = lastBufferBytes_ == 0 ? kFirstBufferBytes : std::min(kLargestBufferBytes, 2 * lastBufferBytes_);
    segments_.emplace_back();
    segments_.back().reserve(size);
    lastBufferBytes_ = size;
    bufferOpen_ = true;
}

void OutputObjects::Append(std::string_view bytes) {
    byteCount_ += static_cast<std::int64_t>(bytes.size());
    while (!bytes.empty()) {
        if (!bufferOpen_ || segments_.back().size() == segments_.back().capacity()) StartBuffer();
        std::string& buffer = segments_.back();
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
    if (bufferOpen_) heldBytes_ += segments_.back().size();
    heldBytes_ += bytes.size();
    segments_.push_back(std::move(bytes));
    bufferOpen_ = false;
    if (heldBytes_ >= kSpillAfterBytes) SpillFinishedSegments();
}

void OutputObjects::BeginObject() {
    offsets_.push_back(byteCount_);
    std::string line;
    AppendObjectHeader(line, kFirstNumber + static_cast<std::int64_t>(offsets_.size()) - 1);
    Append(std::string_view(line));
}

void OutputObjects::EndObject() { Append(kObjectEnd); }

std::int32_t OutputObjects::AppendUnit(UnitObjects& unit) {
    const std::int32_t base = kFirstNumber - 1 + reserved_;
    reserved_ += unit.ReservedCount();
    const std::string& text = unit.Text();
    std::vector<std::string>& data = unit.DataPieces();
    std::uint64_t done = 0;
    char digits[16];
    for (const UnitObjects::Mark& mark : unit.Marks()) {
        Append(std::string_view(text).substr(done, mark.at - done));
        done = mark.at;
        switch (mark.kind) {
        case UnitObjects::MarkKind::Object:
            BeginObject();
            break;
        case UnitObjects::MarkKind::Reference: {
            auto end = std::to_chars(digits, digits + sizeof digits, base + mark.value).ptr;
            Append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
            break;
        }
        case UnitObjects::MarkKind::Data:
            Append(std::move(data[static_cast<std::size_t>(mark.value)]));
            break;
        }
    }
    Append(std::string_view(text).substr(done));
    return base;
}

void OutputObjects::WriteObject(std::string_view body) {
    BeginObject();
    Append(body);
    EndObject();
}

}  // namespace quillet
