#include "pdf/merge/output_objects.h"

#include <algorithm>

#include "pdf/merge/serialize_value.h"

namespace quillet {
namespace {
// Large enough that writing the file takes a handful of calls, small enough
// that a partly filled buffer wastes little.
constexpr std::size_t kBufferBytes = std::size_t{8} << 20;
constexpr std::size_t kFramingBytes = 48;  // "N 0 obj\n" and "\nendobj\n"
}  // namespace

std::string& OutputObjects::BeginObject(std::size_t bodySizeHint) {
    std::size_t need = bodySizeHint + kFramingBytes;
    if (buffers_.empty() || buffers_.back().capacity() - buffers_.back().size() < need) {
        if (!buffers_.empty()) bytesBeforeLast_ += static_cast<std::int64_t>(buffers_.back().size());
        buffers_.emplace_back();
        buffers_.back().reserve(std::max(kBufferBytes, need));
    }
    std::string& out = buffers_.back();
    offsets_.push_back(bytesBeforeLast_ + static_cast<std::int64_t>(out.size()));
    AppendDecimal(out, kFirstNumber + static_cast<std::int64_t>(offsets_.size()) - 1);
    out.append(" 0 obj\n");
    return out;
}

void OutputObjects::EndObject() { buffers_.back().append("\nendobj\n"); }

std::int64_t OutputObjects::ByteCount() const {
    return buffers_.empty() ? 0 : bytesBeforeLast_ + static_cast<std::int64_t>(buffers_.back().size());
}

}  // namespace quillet
