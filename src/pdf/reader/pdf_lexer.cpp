#include "pdf/reader/pdf_lexer.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace quillet {

bool IsPdfWhitespace(unsigned char c) {
    return c == 0x00 || c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20;
}

bool IsPdfDelimiter(unsigned char c) {
    if (IsPdfWhitespace(c)) return true;
    switch (c) {
    case '%': case '(': case ')': case '/': case '<':
    case '>': case '[': case ']': case '{': case '}':
        return true;
    default:
        return false;
    }
}

namespace {

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

int HexNibble(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;  // junk digits count as 0
}

// Converts an optional sign followed by digits and dots, as a decimal
// conversion that stops at the second dot would. Independent of the locale.
// Values that do not fit a finite double read as 0.
double ConvertNumber(const char* begin, const char* end) {
    bool negative = false;
    if (begin < end && (*begin == '+' || *begin == '-')) {
        negative = *begin == '-';
        ++begin;
    }
    // Plain integers of up to 15 digits are exact in a double: the common
    // case, converted directly.
    if (end - begin <= 15) {
        std::int64_t integer = 0;
        const char* p = begin;
        while (p < end && *p != '.') integer = integer * 10 + (*p++ - '0');
        if (p == end) {
            const double value = static_cast<double>(integer);
            return negative ? -value : value;
        }
    }
    double value = 0.0;
    auto result = std::from_chars(begin, end, value, std::chars_format::fixed);
    if (result.ec != std::errc() || !std::isfinite(value)) return 0.0;
    return negative ? -value : value;
}

// Gives `object` its initial value without building a temporary.
void ClearObject(PdfObject& object) {
    object.kind = PdfObjectKind::Null;
    object.boolValue = false;
    object.number = 0.0;
    object.text.clear();
    object.items.clear();
    object.entries.clear();
    object.refNum = 0;
    object.refGen = 0;
    object.streamData.clear();
}

}  // namespace

void PdfLexer::SkipWhitespace() {
    while (pos < size) {
        unsigned char c = static_cast<unsigned char>(data[pos]);
        if (IsPdfWhitespace(c)) {
            ++pos;
        } else if (c == '%') {
            while (pos < size && data[pos] != '\n' && data[pos] != '\r') ++pos;
        } else {
            return;
        }
    }
}

bool PdfLexer::LookingAt(std::string_view word) const {
    return size - pos >= word.size() && std::memcmp(data + pos, word.data(), word.size()) == 0;
}

bool PdfLexer::ReadObjectHeader(double& number, double& generation) {
    if (!ReadNumber(number) || !ReadNumber(generation)) return false;
    SkipWhitespace();
    if (!LookingAt("obj")) return false;
    pos += 3;
    return true;
}

bool PdfLexer::ReadNumber(double& value) {
    SkipWhitespace();
    std::uint64_t start = pos;
    if (pos < size && (data[pos] == '+' || data[pos] == '-')) ++pos;
    std::uint64_t digitsStart = pos;
    while (pos < size && (IsDigit(static_cast<unsigned char>(data[pos])) || data[pos] == '.')) ++pos;
    if (pos == digitsStart) {
        pos = start;
        return false;
    }
    value = ConvertNumber(data + start, data + pos);
    return true;
}

bool PdfLexer::ReadName(std::string& name) {
    SkipWhitespace();
    if (pos >= size || data[pos] != '/') return false;
    ++pos;
    std::uint64_t start = pos;
    while (pos < size && !IsPdfDelimiter(static_cast<unsigned char>(data[pos]))) ++pos;
    name.assign(data + start, pos - start);
    return true;
}

bool PdfLexer::ReadLiteralString(std::string& bytes) {
    SkipWhitespace();
    if (pos >= size || data[pos] != '(') return false;
    ++pos;
    bytes.clear();
    int depth = 1;
    while (pos < size && depth > 0) {
        char c = data[pos++];
        if (c == '\\') {
            if (pos >= size) break;
            char e = data[pos++];
            switch (e) {
            case '\n': break;
            case '\r':
                if (pos < size && data[pos] == '\n') ++pos;
                break;
            case 'n': bytes.push_back('\n'); break;
            case 'r': bytes.push_back('\r'); break;
            case 't': bytes.push_back('\t'); break;
            case 'b': bytes.push_back('\b'); break;
            case 'f': bytes.push_back('\f'); break;
            default:
                if (e >= '0' && e <= '7') {
                    int octal = e - '0';
                    for (int k = 0; k < 2 && pos < size && data[pos] >= '0' && data[pos] <= '7'; ++k)
                        octal = octal * 8 + (data[pos++] - '0');
                    bytes.push_back(static_cast<char>(octal & 0xFF));
                } else {
                    bytes.push_back(e);  // ( ) \ and any other byte stand for themselves
                }
            }
        } else if (c == '(') {
            ++depth;
            bytes.push_back(c);
        } else if (c == ')') {
            if (--depth > 0) bytes.push_back(c);
        } else {
            bytes.push_back(c);
        }
    }
    return true;
}

bool PdfLexer::ReadHexString(std::string& bytes) {
    SkipWhitespace();
    if (pos >= size || data[pos] != '<') return false;
    if (pos + 1 < size && data[pos + 1] == '<') return false;
    ++pos;
    bytes.clear();
    int pending = -1;
    while (pos < size && data[pos] != '>') {
        unsigned char c = static_cast<unsigned char>(data[pos++]);
        if (IsPdfWhitespace(c)) continue;
        int nibble = HexNibble(c);
        if (pending < 0) {
            pending = nibble;
        } else {
            bytes.push_back(static_cast<char>(pending * 16 + nibble));
            pending = -1;
        }
    }
    if (pending >= 0) bytes.push_back(static_cast<char>(pending * 16));
    if (pos < size) ++pos;  // the closing >
    return true;
}

bool PdfLexer::ReadDictionary(PdfObject& dict) {
    objectEnded_ = false;
    return ReadDictionaryAt(dict, 0);
}

bool PdfLexer::ReadObject(PdfObject& object) {
    objectEnded_ = false;
    return ReadObjectAt(object, 0);
}

// Closes a container at the end of its object; every container around it
// closes there too, without reading on.
bool PdfLexer::EndAtObjectEnd() {
    objectEnded_ = true;
    ++damage.closedContainers;
    return true;
}

bool PdfLexer::AtObjectEnd() const { return ObjectEndsAt(pos); }

bool PdfLexer::ObjectEndsAt(std::uint64_t at) const {
    if (at >= size) return false;
    const unsigned char first = static_cast<unsigned char>(data[at]);
    if (first == 'e') return size - at >= 6 && std::memcmp(data + at, "endobj", 6) == 0;
    if (!IsDigit(first)) return false;
    // digits, white space, digits, white space, "obj"
    for (int part = 0; part < 2; ++part) {
        const std::uint64_t digits = at;
        while (at < size && IsDigit(static_cast<unsigned char>(data[at]))) ++at;
        if (at == digits) return false;
        const std::uint64_t space = at;
        while (at < size && IsPdfWhitespace(static_cast<unsigned char>(data[at]))) ++at;
        if (at == space) return false;
    }
    return size - at >= 3 && std::memcmp(data + at, "obj", 3) == 0;
}

bool PdfLexer::SkipContainer() {
    std::uint64_t level = 0;
    std::string scratch;
    while (pos < size) {
        const char c = data[pos];
        if (c == '(') {
            ReadLiteralString(scratch);
        } else if (c == '%') {
            SkipWhitespace();
        } else if (c == '<' && pos + 1 < size && data[pos + 1] == '<') {
            ++level;
            pos += 2;
        } else if (c == '<') {
            ReadHexString(scratch);
        } else if (c == '[') {
            ++level;
            ++pos;
        } else if (c == ']' || (c == '>' && pos + 1 < size && data[pos + 1] == '>')) {
            pos += c == ']' ? 1 : 2;
            if (--level == 0) return true;
        } else if (c == 'e' && LookingAt("endobj")) {
            objectEnded_ = true;  // left open: the object's end ends it
            return true;
        } else if (IsDigit(static_cast<unsigned char>(c))) {
            // Only where a token starts can the next object's header begin;
            // a run of digits is passed in one step, so this stays linear.
            if ((pos == 0 || IsPdfDelimiter(static_cast<unsigned char>(data[pos - 1]))) && AtObjectEnd()) {
                objectEnded_ = true;
                return true;
            }
            while (pos < size && IsDigit(static_cast<unsigned char>(data[pos]))) ++pos;
        } else {
            ++pos;
        }
    }
    return false;
}

// `depth` counts the arrays and dictionaries already open around the value.
bool PdfLexer::ReadDictionaryAt(PdfObject& dict, int depth) {
    SkipWhitespace();
    if (!LookingAt("<<")) return false;
    ClearObject(dict);
    if (depth >= kMaxNestingDepth) return SkipTooDeep(dict);
    pos += 2;
    dict.kind = PdfObjectKind::Dictionary;
    // Where the last value started, when it was a number: the number of the
    // next object's header is read as a value when the dictionary was left open.
    std::uint64_t lastNumberAt = UINT64_MAX;
    for (;;) {
        SkipWhitespace();
        if (LookingAt(">>")) {
            pos += 2;
            return true;
        }
        if (pos >= size) return false;
        if (data[pos] != '/') {
            // Writers that lose the end of an object leave its dictionary
            // open; "endobj" or the next object's header closes it. These
            // checks cost nothing on the way of an intact dictionary.
            if (AtObjectEnd()) return EndAtObjectEnd();
            if (lastNumberAt == UINT64_MAX) return false;
            pos = lastNumberAt;
            SkipWhitespace();
            if (!AtObjectEnd()) return false;
            dict.entries.pop_back();
            ++damage.droppedKeys;
            return EndAtObjectEnd();
        }
        // Filled in place; on failure the whole dictionary is dropped anyway.
        DictEntry& entry = dict.entries.emplace_back();
        ReadName(entry.key);
        const std::uint64_t valueAt = pos;  // before the white space
        if (!ReadObjectAt(entry.value, depth + 1)) {
            // A key with no value ("/Something >>", left in trailers by some
            // writers, or a key the object's end follows) is dropped, not
            // the whole dictionary.
            pos = valueAt;
            SkipWhitespace();
            if (!LookingAt(">>") && !AtObjectEnd()) return false;
            dict.entries.pop_back();
            ++damage.droppedKeys;
            continue;
        }
        if (objectEnded_) return EndAtObjectEnd();  // the value ran into the object's end
        lastNumberAt = dict.entries.back().value.kind == PdfObjectKind::Number ? valueAt : UINT64_MAX;
    }
}

// A value nested past the limit reads as null, so that only it is lost and
// not the object around it (files carry arrays nested 100,000 deep in one
// entry of a page).
bool PdfLexer::SkipTooDeep(PdfObject& object) {
    ClearObject(object);
    if (!SkipContainer()) return false;
    ++damage.deepValues;
    return true;
}

bool PdfLexer::ReadObjectAt(PdfObject& object, int depth) {
    SkipWhitespace();
    if (pos >= size) return false;
    ClearObject(object);
    switch (data[pos]) {
    case '(':
        object.kind = PdfObjectKind::String;
        return ReadLiteralString(object.text);
    case '/':
        object.kind = PdfObjectKind::Name;
        return ReadName(object.text);
    case '<':
        if (pos + 1 < size && data[pos + 1] == '<') return ReadDictionaryAt(object, depth);
        object.kind = PdfObjectKind::String;
        return ReadHexString(object.text);
    case '[': {
        if (depth >= kMaxNestingDepth) return SkipTooDeep(object);
        ++pos;
        object.kind = PdfObjectKind::Array;
        // Where the element before the last started, when the last two were
        // numbers: those of the next object's header when the array was left open.
        std::uint64_t lastNumberAt = UINT64_MAX;
        std::uint64_t numberBeforeAt = UINT64_MAX;
        for (;;) {
            SkipWhitespace();
            if (pos >= size) return false;
            if (data[pos] == ']') {
                ++pos;
                return true;
            }
            const std::uint64_t elementAt = pos;
            if (!ReadObjectAt(object.items.emplace_back(), depth + 1)) {
                // An array left open ends at "endobj" or the next object's
                // header; looked at only when an element does not read.
                object.items.pop_back();
                pos = elementAt;
                if (AtObjectEnd()) return EndAtObjectEnd();
                if (numberBeforeAt == UINT64_MAX || !ObjectEndsAt(numberBeforeAt)) return false;
                object.items.resize(object.items.size() - 2);
                pos = numberBeforeAt;
                return EndAtObjectEnd();
            }
            if (objectEnded_) return EndAtObjectEnd();  // the element ran into the object's end
            const bool number = object.items.back().kind == PdfObjectKind::Number;
            numberBeforeAt = number ? lastNumberAt : UINT64_MAX;
            lastNumberAt = number ? elementAt : UINT64_MAX;
        }
    }
    case 't':
        if (LookingAt("true")) {
            pos += 4;
            object.kind = PdfObjectKind::Boolean;
            object.boolValue = true;
            return true;
        }
        break;
    case 'f':
        if (LookingAt("false")) {
            pos += 5;
            object.kind = PdfObjectKind::Boolean;
            return true;
        }
        break;
    case 'n':
        if (LookingAt("null")) {
            pos += 4;
            return true;
        }
        break;
    default:
        break;
    }

    std::uint64_t begin = pos;
    double first = 0.0;
    if (!ReadNumber(first)) {
        pos = begin;
        return false;
    }
    std::uint64_t afterFirst = pos;
    double second = 0.0;
    if (ReadNumber(second)) {
        SkipWhitespace();
        if (pos < size && data[pos] == 'R') {
            ++pos;
            object.kind = PdfObjectKind::Reference;
            object.refNum = ToInt32(first);
            object.refGen = ToInt32(second);
            return true;
        }
    }
    pos = afterFirst;
    object.kind = PdfObjectKind::Number;
    object.number = first;
    return true;
}

}  // namespace quillet
