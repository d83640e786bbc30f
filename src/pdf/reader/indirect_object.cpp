// Reading one indirect object ("n g obj" and its value, a stream's data
// included) at a byte offset of the file.
#include <cstring>

#include "pdf/reader/pdf_document.h"
#include "pdf/reader/pdf_lexer.h"

namespace quillet {

namespace {

constexpr std::string_view kEndstream = "endstream";

// A declared length is trusted when "endstream" (or, when that keyword is
// missing, "endobj") follows the data after at most this much white space.
constexpr std::uint64_t kWhitespaceBeforeEndstream = 64;

bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool PdfDocument::EndsAtKeyword(std::uint64_t at) const {
    std::uint64_t limit = at + kWhitespaceBeforeEndstream;
    while (at < bytes_.size() && at < limit && IsPdfWhitespace(static_cast<unsigned char>(bytes_[at]))) ++at;
    const std::string_view rest = bytes_.substr(at < bytes_.size() ? at : bytes_.size());
    return rest.starts_with(kEndstream) || rest.starts_with("endobj");
}

// First "endstream" at or after `from`. The answer of the previous search is
// reused when it still holds, so scanning many broken streams stays linear.
bool PdfDocument::FindEndstream(std::uint64_t from, std::uint64_t& found) {
    if (endstreamFrom_ != UINT64_MAX && from >= endstreamFrom_ &&
        (endstreamAt_ == std::string_view::npos || from <= endstreamAt_)) {
        found = endstreamAt_;
        return found != std::string_view::npos;
    }
    endstreamFrom_ = from;
    endstreamAt_ = bytes_.find(kEndstream, from);
    found = endstreamAt_;
    return found != std::string_view::npos;
}

bool PdfDocument::ReadObjectAt(std::int64_t offset, PdfObject& object) {
    if (offset < 0 || static_cast<std::uint64_t>(offset) >= bytes_.size() || !ParseBudgetLeft()) return false;
    const std::uint64_t base = static_cast<std::uint64_t>(offset);
    PdfLexer lexer(bytes_.data() + base, bytes_.size() - base);
    // Whatever the outcome, the bytes the lexer went over count.
    struct Charge {
        std::uint64_t& total;
        const PdfLexer& lexer;
        ~Charge() { total += lexer.pos; }
    } charge{parsedBytes_, lexer};
    double number = 0.0;
    double generation = 0.0;
    if (!lexer.ReadObjectHeader(number, generation)) return false;
    PdfObject value;
    const bool read = lexer.ReadObject(value);
    readDamage_ += lexer.damage;
    if (!read) return false;
    const std::int32_t headerNumber = ToInt32(number);
    const std::int32_t headerGeneration = ToInt32(generation);
    if (value.kind != PdfObjectKind::Dictionary) {
        if (!DecryptObject(headerNumber, headerGeneration, value)) return false;
        object = std::move(value);
        return true;
    }
    lexer.SkipWhitespace();
    if (!lexer.LookingAt("stream")) {
        if (!DecryptObject(headerNumber, headerGeneration, value)) return false;
        object = std::move(value);
        return true;
    }
    lexer.pos += 6;
    // Some writers put spaces or tabs between "stream" and its line end;
    // they are not data.
    std::uint64_t padding = lexer.pos;
    while (padding < lexer.size && IsSpaceOrTab(lexer.data[padding])) ++padding;
    if (padding < lexer.size && (lexer.data[padding] == '\r' || lexer.data[padding] == '\n')) lexer.pos = padding;
    if (lexer.pos < lexer.size && lexer.data[lexer.pos] == '\r') ++lexer.pos;
    if (lexer.pos < lexer.size && lexer.data[lexer.pos] == '\n') ++lexer.pos;
    const std::uint64_t start = base + lexer.pos;

    bool haveLength = false;
    std::int64_t length = 0;
    if (const PdfObject* declared = FindEntry(value, "Length")) {
        if (declared->kind == PdfObjectKind::Number) {
            haveLength = true;
            length = ToInt64(declared->number);
        } else if (declared->kind == PdfObjectKind::Reference) {
            const PdfObject& resolved = ResolveObjectRef(declared->refNum);
            if (resolved.kind == PdfObjectKind::Number) {
                haveLength = true;
                length = ToInt64(resolved.number);
            }
        }
    }
    std::uint64_t end = 0;
    std::uint64_t keyword = 0;
    if (haveLength && length >= 0 && static_cast<std::uint64_t>(length) <= bytes_.size() - start) {
        end = start + static_cast<std::uint64_t>(length);
        // A length that does not end at "endstream" is wrong (too short, 0,
        // or running past the keyword into what follows, as editors leave
        // it): the data run to the keyword instead. With no keyword after
        // the data at all, the declared length is all there is.
        if (!EndsAtKeyword(end) && FindEndstream(start, keyword)) {
            end = keyword;
            while (end > start && (bytes_[end - 1] == '\r' || bytes_[end - 1] == '\n')) --end;
            ++readDamage_.recoveredLengths;
        }
    } else {
        if (!FindEndstream(start, keyword)) return false;
        end = keyword;
        while (end > start && (bytes_[end - 1] == '\r' || bytes_[end - 1] == '\n')) --end;
    }
    parsedBytes_ += end - start;
    PdfObject stream;
    stream.kind = PdfObjectKind::Stream;
    stream.entries = std::move(value.entries);
    stream.streamData = StreamData::InFile(bytes_.substr(start, end - start), start);
    if (!DecryptObject(headerNumber, headerGeneration, stream)) return false;
    object = std::move(stream);
    return true;
}

}  // namespace quillet
