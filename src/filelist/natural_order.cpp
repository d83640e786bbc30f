#include "filelist/natural_order.h"

#include <algorithm>

#include "filelist/path_helpers.h"

namespace quillet {
namespace {

// The code point at `i`, which moves past it; a lone surrogate stands for itself.
char32_t NextCodePoint(std::u16string_view text, std::size_t& i) {
    const char32_t c = text[i++];
    if (c >= 0xD800 && c <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
        return 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
    return c;
}

int DigitValue(char32_t c) {
    if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
    if (c >= 0xFF10 && c <= 0xFF19) return static_cast<int>(c - 0xFF10);  // fullwidth digits
    return -1;
}

// The small letter of the alphabets whose names are common in file names.
char32_t FoldCase(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;      // Latin-1 capitals
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;   // Greek
    if (c >= 0x410 && c <= 0x42F) return c + 32;                 // Cyrillic
    if (c >= 0x400 && c <= 0x40F) return c + 80;                 // Cyrillic Ѐ-Џ
    if (c >= 0xFF21 && c <= 0xFF3A) return c + 32;               // fullwidth Latin
    return c;
}

// A character as the first round compares it: a full stop before any other
// character, a digit as its ASCII digit (so that a fullwidth digit sorts as a
// digit against a letter), a letter as its small letter.
char32_t Folded(char32_t c) {
    if (c == U'.') return 0;
    const int digit = DigitValue(c);
    return digit >= 0 ? U'0' + static_cast<char32_t>(digit) : FoldCase(c);
}

// The digits of the run starting at `i`, without its leading zeros; `i`
// moves past the run.
std::u32string DigitRun(std::u16string_view text, std::size_t& i) {
    std::u32string digits;
    while (i < text.size()) {
        std::size_t next = i;
        const int value = DigitValue(NextCodePoint(text, next));
        if (value < 0) break;
        if (!(digits.empty() && value == 0)) digits.push_back(static_cast<char32_t>(U'0' + value));
        i = next;
    }
    return digits;
}

int Sign(long long v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// The first round: digit runs by value, everything else case-folded.
int CompareByValueAndFoldedCase(std::u16string_view a, std::u16string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        std::size_t ni = i, nj = j;
        const char32_t ca = NextCodePoint(a, ni), cb = NextCodePoint(b, nj);
        if (DigitValue(ca) >= 0 && DigitValue(cb) >= 0) {
            const std::u32string ra = DigitRun(a, i), rb = DigitRun(b, j);
            // Without leading zeros the longer run is the larger number.
            if (ra.size() != rb.size()) return Sign(static_cast<long long>(ra.size()) - static_cast<long long>(rb.size()));
            if (const int c = ra.compare(rb); c != 0) return Sign(c);
            continue;
        }
        const char32_t fa = Folded(ca), fb = Folded(cb);
        if (fa != fb) return fa < fb ? -1 : 1;
        i = ni;
        j = nj;
    }
    return Sign(static_cast<long long>(a.size() - i) - static_cast<long long>(b.size() - j));
}

int CompareCodePoints(std::u16string_view a, std::u16string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t ca = NextCodePoint(a, i), cb = NextCodePoint(b, j);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return Sign(static_cast<long long>(a.size() - i) - static_cast<long long>(b.size() - j));
}

}  // namespace

int CompareNaturally(std::u16string_view a, std::u16string_view b) {
    if (const int c = CompareByValueAndFoldedCase(a, b); c != 0) return c;
    return CompareCodePoints(a, b);
}

void SortNaturallyByFileName(std::vector<std::u16string>& paths) {
    struct Keyed {
        std::u16string name;
        std::u16string path;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(paths.size());
    for (std::u16string& p : paths) keyed.push_back({PathFileName(p), std::move(p)});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed& x, const Keyed& y) { return NaturallyBefore(x.name, y.name); });
    for (std::size_t i = 0; i < keyed.size(); ++i) paths[i] = std::move(keyed[i].path);
}

}  // namespace quillet
