// Inflating Flate data: the stream filter test, the capped zlib inflation and
// the document's budgeted InflateData.
#include "pdf/reader/inflate.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "pdf/reader/pdf_document.h"

namespace quillet {

namespace {

// Output room of the attempts of a one-call decompression: the first
// capacity is 4 bytes per input byte plus 1024, doubled up to 7 times.
constexpr int kInflateAttempts = 8;

std::uint64_t InflateLimit(std::uint64_t inputSize) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t first = inputSize > (kMax - 1024) / 4 ? kMax : inputSize * 4 + 1024;
    const std::uint64_t factor = 1ull << (kInflateAttempts - 1);
    return first > kMax / factor ? kMax : first * factor;
}

}  // namespace

bool HasFlateFilter(const PdfObject& stream) {
    const PdfObject* filter = FindEntry(stream, "Filter");
    if (!filter) return false;
    if (filter->kind == PdfObjectKind::Name) return filter->text == "FlateDecode";
    if (filter->kind != PdfObjectKind::Array) return false;
    return std::any_of(filter->items.begin(), filter->items.end(), [](const PdfObject& item) {
        return item.kind == PdfObjectKind::Name && item.text == "FlateDecode";
    });
}

bool InflateZlib(std::string_view input, std::uint64_t limit, std::string& output,
                 std::uint64_t& produced) {
    output.clear();
    produced = 0;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    const std::uint64_t initial = std::min<std::uint64_t>(
        limit, std::min<std::uint64_t>(input.size() * 4ull + 1024, 64ull << 20));
    std::size_t inputDone = 0;
    int status = Z_OK;
    try {
        output.resize(static_cast<std::size_t>(initial));
        for (;;) {
            if (produced == output.size() && produced < limit) {
                std::uint64_t grown = std::min<std::uint64_t>(limit, std::max<std::uint64_t>(produced * 2, 1024));
                output.resize(static_cast<std::size_t>(grown));
            }
            const uInt inChunk = static_cast<uInt>(
                std::min<std::size_t>(input.size() - inputDone, std::numeric_limits<uInt>::max()));
            const uInt outChunk = static_cast<uInt>(
                std::min<std::uint64_t>(output.size() - produced, std::numeric_limits<uInt>::max()));
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data() + inputDone));
            z.avail_in = inChunk;
            z.next_out = reinterpret_cast<Bytef*>(output.data() + produced);
            z.avail_out = outChunk;
            status = inflate(&z, Z_NO_FLUSH);
            inputDone += inChunk - z.avail_in;
            produced += outChunk - z.avail_out;
            if (status == Z_OK) continue;
            // No progress: more room helps unless the cap is reached; with
            // room left the input is truncated.
            if (status == Z_BUF_ERROR && z.avail_out == 0 && produced < limit) continue;
            break;
        }
    } catch (const std::exception&) {
        status = Z_MEM_ERROR;
    }
    inflateEnd(&z);
    if (status != Z_STREAM_END) {
        output.clear();
        return false;
    }
    output.resize(static_cast<std::size_t>(produced));
    if (output.capacity() > output.size() + output.size() / 4 + 4096) output.shrink_to_fit();
    return true;
}

// The one-call decompression with a growing buffer gives up past 128 times
// its first capacity; the same cap applies here, and also the document's
// remaining decode budget. Inflated bytes count against the budget whether
// or not the inflation succeeds.
std::string PdfDocument::InflateData(const PdfObject& stream) {
    std::string output;
    const std::uint64_t left = decodedBytes_ >= kDecodeBudgetBytes ? 0 : kDecodeBudgetBytes - decodedBytes_;
    const std::uint64_t limit = std::min(InflateLimit(stream.streamData.size()), left);
    std::uint64_t produced = 0;
    ++inflationCount_;
    bool ok = InflateZlib(stream.streamData, limit, output, produced);
    decodedBytes_ += produced;
    if (!ok) output.clear();
    return output;
}

}  // namespace quillet
