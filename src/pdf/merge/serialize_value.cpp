#include "pdf/merge/serialize_value.h"

#include <charconv>
#include <cmath>

namespace quillet {

void AppendDecimal(std::string& out, std::int64_t value) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void SerializeNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out.push_back('0');
        return;
    }
    if (value > -1e15 && value < 1e15) {
        auto integral = static_cast<std::int64_t>(value);
        if (static_cast<double>(integral) == value) {
            AppendDecimal(out, integral);
            return;
        }
    }
    // Fixed notation with five decimals, as "%.5f" gives in the C locale. The
    // largest finite double has 309 integer digits.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 5);
    const char* end = result.ptr;
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    if (text.find('.') != std::string_view::npos) {
        while (!text.empty() && text.back() == '0') text.remove_suffix(1);
        if (!text.empty() && text.back() == '.') text.remove_suffix(1);
    }
    out.append(text);
}

void SerializeHexString(std::string& out, std::string_view bytes) {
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

void SerializeReference(std::string& out, std::int32_t number, std::int32_t generation) {
    AppendDecimal(out, number);
    out.push_back(' ');
    AppendDecimal(out, generation);
    out.append(" R");
}

namespace {

void SerializeEntries(std::string& out, const PdfObject& value) {
    out.append("<<");
    for (const DictEntry& entry : value.entries) {
        out.push_back('/');
        out.append(entry.key);
        out.push_back(' ');
        SerializeValue(out, entry.value);
        out.push_back(' ');
    }
}

}  // namespace

// Nesting is bounded by the parser's depth limit (and by the merger's own
// shallow objects), so plain recursion is safe here.
void SerializeValue(std::string& out, const PdfObject& value) {
    switch (value.kind) {
    case PdfObjectKind::Null:
        out.append("null");
        break;
    case PdfObjectKind::Boolean:
        out.append(value.boolValue ? "true" : "false");
        break;
    case PdfObjectKind::Number:
        SerializeNumber(out, value.number);
        break;
    case PdfObjectKind::Name:
        out.push_back('/');
        out.append(value.text);
        break;
    case PdfObjectKind::String:
        SerializeHexString(out, value.text);
        break;
    case PdfObjectKind::Array:
        out.push_back('[');
        for (std::size_t i = 0; i < value.items.size(); ++i) {
            if (i > 0) out.push_back(' ');
            SerializeValue(out, value.items[i]);
        }
        out.push_back(']');
        break;
    case PdfObjectKind::Dictionary:
        SerializeEntries(out, value);
        out.append(">>");
        break;
    case PdfObjectKind::Reference:
        SerializeReference(out, value.refNum, value.refGen);
        break;
    case PdfObjectKind::Stream:
        SerializeEntries(out, value);
        out.append(">>\nstream\n");
        out.append(value.streamData);
        out.append("\nendstream");
        break;
    }
}

}  // namespace quillet
