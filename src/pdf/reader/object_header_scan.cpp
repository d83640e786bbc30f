#include "pdf/reader/object_header_scan.h"

#include <limits>

#include "pdf/reader/pdf_lexer.h"

namespace quillet {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsSpace(char c) { return IsPdfWhitespace(static_cast<unsigned char>(c)); }

// Decimal digits as a positive 32-bit value; false when it does not fit.
bool DigitsToInt32(std::string_view digits, std::int32_t& value) {
    std::int64_t v = 0;
    for (char c : digits) {
        v = v * 10 + (c - '0');
        if (v > std::numeric_limits<std::int32_t>::max()) return false;
    }
    value = static_cast<std::int32_t>(v);
    return true;
}

// Where the object header ending with the "obj" at `k` starts, with its
// number and generation: digits, white space, digits, white space before k.
bool HeaderBefore(std::string_view file, std::uint64_t k, std::uint64_t& start,
                  std::int32_t& number, std::int32_t& generation) {
    if (k == 0 || !IsSpace(file[k - 1])) return false;  // rejects "endobj" and "0obj"
    std::uint64_t i = k;  // one past the byte being looked at
    while (i > 0 && IsSpace(file[i - 1])) --i;
    if (i == 0) return false;
    const std::uint64_t generationEnd = i;
    while (i > 0 && IsDigit(file[i - 1])) --i;
    const std::uint64_t generationStart = i;
    if (generationStart == generationEnd) return false;
    while (i > 0 && IsSpace(file[i - 1])) --i;
    if (i == 0) return false;
    const std::uint64_t numberEnd = i;
    while (i > 0 && IsDigit(file[i - 1])) --i;
    if (i == numberEnd) return false;
    start = i;
    return DigitsToInt32(file.substr(i, numberEnd - i), number) &&
           DigitsToInt32(file.substr(generationStart, generationEnd - generationStart), generation);
}

}  // namespace

bool ObjectHeaderScanner::Next(std::uint64_t& start, std::int32_t& number, std::int32_t& generation) {
    if (file_.size() < 3) return false;
    while (from_ <= file_.size() - 3) {
        const std::size_t k = file_.find("obj", from_);
        if (k == std::string_view::npos) break;
        from_ = k + 3;
        if (HeaderBefore(file_, k, start, number, generation)) return true;
    }
    from_ = file_.size();
    return false;
}

}  // namespace quillet
