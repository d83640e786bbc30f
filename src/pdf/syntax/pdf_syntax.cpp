#include "pdf/syntax/pdf_syntax.h"

#include <charconv>
#include <cmath>

namespace quillet {

void AppendInteger(std::string& out, std::int64_t value) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

namespace {

// Writes a value that is not finite as 0 and an integral one of magnitude
// below 10^15 as an integer; false when neither applies.
bool AppendSimpleNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out.push_back('0');
        return true;
    }
    if (value > -1e15 && value < 1e15) {
        auto integral = static_cast<std::int64_t>(value);
        if (static_cast<double>(integral) == value) {
            AppendInteger(out, integral);
            return true;
        }
    }
    return false;
}

// Room for any double in fixed notation: 309 integer digits for the largest,
// 323 zeros after the full stop and 17 digits for the smallest.
constexpr std::size_t kFixedRoom = 400;

}  // namespace

void AppendNumber(std::string& out, double value, int decimals, TrailingZeros zeros) {
    if (AppendSimpleNumber(out, value)) return;
    // Fixed notation as "%.Nf" gives it in the C locale.
    char buffer[kFixedRoom];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    if (zeros == TrailingZeros::Drop && text.find('.') != std::string_view::npos) {
        while (!text.empty() && text.back() == '0') text.remove_suffix(1);
        if (!text.empty() && text.back() == '.') text.remove_suffix(1);
    }
    out.append(text);
}

void AppendExactNumber(std::string& out, double value) {
    if (AppendSimpleNumber(out, value)) return;
    char buffer[kFixedRoom];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    out.append(buffer, result.ptr);
}

void AppendHexString(std::string& out, std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::size_t start = out.size();
    out.resize(start + 2 + 2 * bytes.size());
    char* p = out.data() + start;
    *p++ = '<';
    for (unsigned char c : bytes) {
        *p++ = kDigits[c >> 4];
        *p++ = kDigits[c & 15];
    }
    *p = '>';
}

void AppendReference(std::string& out, std::int64_t number, std::int64_t generation) {
    AppendInteger(out, number);
    out.push_back(' ');
    AppendInteger(out, generation);
    out.append(" R");
}

void AppendObjectHeader(std::string& out, std::int64_t number) {
    AppendInteger(out, number);
    out.append(" 0 obj\n");
}

namespace {

// One table row, "%010lld 00000 n \n": exactly 20 bytes while the offset
// has at most ten digits.
void AppendXrefRow(std::string& out, std::int64_t offset) {
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, offset);
    const std::size_t length = static_cast<std::size_t>(result.ptr - digits);
    if (length < 10) out.append(10 - length, '0');
    out.append(digits, length);
    out.append(" 00000 n \n");
}

}  // namespace

void AppendXrefAndTrailer(std::string& out, std::span<const std::int64_t> offsets, std::int64_t tableOffset,
                          std::string_view moreTrailer) {
    const auto size = static_cast<std::int64_t>(offsets.size()) + 1;
    out.reserve(out.size() + 20 * offsets.size() + 128);
    out.append("xref\n0 ");
    AppendInteger(out, size);
    out.append("\n0000000000 65535 f \n");
    for (std::int64_t offset : offsets) AppendXrefRow(out, offset);
    out.append("trailer\n<< /Size ");
    AppendInteger(out, size);
    out.append(" /Root 1 0 R");
    if (!moreTrailer.empty()) {
        out.push_back(' ');
        out.append(moreTrailer);
    }
    out.append(" >>\nstartxref\n");
    AppendInteger(out, tableOffset);
    out.append("\n%%EOF\n");
}

}  // namespace quillet
