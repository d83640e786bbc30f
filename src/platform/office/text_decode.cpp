#include "platform/office/text_decode.h"

#include <iconv.h>
#include <uchardet/uchardet.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/utf.h"

namespace quillet {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr char32_t kReplacement = 0xFFFD;
// uchardet and the text checks look at this much of a file; more adds no
// certainty and costs time on large texts.
constexpr std::size_t kSampleBytes = 256 * 1024;
// A single-byte guess from fewer non-ASCII bytes than this counts as unsure.
constexpr std::size_t kSureNonAscii = 64;

unsigned char At(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. A
// sequence cut by the end of a sample counts as valid when `cutOk`.
bool IsValidUtf8(std::string_view s, bool cutOk) {
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = At(s, i);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        char32_t min = 0, cp = 0;
        if ((c & 0xE0) == 0xC0) { extra = 1; min = 0x80; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; min = 0x800; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; min = 0x10000; cp = c & 0x07; }
        else return false;
        if (s.size() - i <= static_cast<std::size_t>(extra)) return cutOk;
        for (int k = 1; k <= extra; ++k) {
            unsigned char d = At(s, i + k);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// UTF-16 without a byte order mark: many units with a zero high byte (ASCII
// letters, spaces, line ends), none that is NUL or another control character
// than tab and line ends, and no broken surrogate pair.
bool LooksLikeUtf16(std::string_view s, bool bigEndian) {
    std::size_t units = s.size() / 2;
    if (units < 2) return false;
    std::size_t asciiUnits = 0;
    for (std::size_t i = 0; i < units; ++i) {
        unsigned hi = At(s, 2 * i + (bigEndian ? 0 : 1)), lo = At(s, 2 * i + (bigEndian ? 1 : 0));
        char32_t u = hi << 8 | lo;
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != '\f') return false;
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 >= units) break;  // cut at the end of the sample
            unsigned hi2 = At(s, 2 * i + 2 + (bigEndian ? 0 : 1));
            if (hi2 < 0xDC || hi2 > 0xDF) return false;
            ++i;
            continue;
        }
        if (u >= 0xDC00 && u <= 0xDFFF) return false;
        if (hi == 0) ++asciiUnits;
    }
    return asciiUnits * 5 >= units;  // at least a fifth
}

// Double-byte characters whose both bytes lie in GB2312's range (0xA1-0xFE),
// as in Chinese text, against high bytes used otherwise (an accented letter
// next to an ASCII one, as in Latin text).
bool ReadsAsChinese(std::string_view s) {
    std::size_t core = 0, other = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char c = At(s, i);
        if (c < 0x80) continue;
        unsigned char d = i + 1 < s.size() ? At(s, i + 1) : 0;
        if (c >= 0xA1 && c <= 0xFE && d >= 0xA1 && d <= 0xFE) ++core;
        else if (c >= 0x81 && c <= 0xFE && d >= 0x81 && d <= 0xFE) ++core;  // GBK extension
        else ++other;
        ++i;
    }
    return core > 0 && other * 10 <= core;
}

std::string UchardetGuess(std::string_view s) {
    std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> detector(uchardet_new(),
                                                                                    uchardet_delete);
    if (!detector) return {};
    if (uchardet_handle_data(detector.get(), s.data(), s.size()) != 0) return {};
    uchardet_data_end(detector.get());
    const char* name = uchardet_get_charset(detector.get());
    return name ? std::string(name) : std::string();
}

bool IsMultiByteGuess(const std::string& guess) {
    for (const char* name : {"GB18030", "BIG5", "EUC-JP", "SHIFT_JIS", "EUC-KR", "UHC", "EUC-TW",
                             "ISO-2022-JP", "ISO-2022-KR", "ISO-2022-CN", "HZ-GB-2312", "UTF-8",
                             "UTF-16", "UTF-32"})
        if (guess.rfind(name, 0) == 0) return true;
    return false;
}

// The iconv name for what uchardet reports, preferring the Windows supersets
// that real files are written in.
std::string IconvName(const std::string& guess) {
    if (guess == "ASCII") return "UTF-8";
    if (guess == "SHIFT_JIS") return "CP932";
    if (guess == "EUC-KR" || guess == "UHC") return "CP949";
    if (guess == "BIG5") return "BIG5-HKSCS";
    if (guess == "ISO-8859-1") return "WINDOWS-1252";
    return guess;
}

std::size_t NonAsciiCount(std::string_view s) {
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x80;
    }));
}

// Decodes with iconv; an invalid or cut-off sequence becomes U+FFFD and
// decoding goes on after its first byte.
std::string DecodeToUtf8(std::string_view s, const std::string& encoding) {
    std::string out;
    iconv_t cd = ::iconv_open("UTF-8", encoding.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // Without the converter only ASCII is certain.
        for (char c : s) {
            if (static_cast<unsigned char>(c) < 0x80) out += c;
            else AppendUtf8(out, kReplacement);
        }
        return out;
    }
    out.reserve(s.size() * 3 / 2 + 16);
    char* in = const_cast<char*>(s.data());
    std::size_t inLeft = s.size();
    char buffer[16384];
    while (inLeft > 0) {
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        std::size_t r = ::iconv(cd, &in, &inLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
        if (r != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) continue;
        AppendUtf8(out, kReplacement);
        ++in;
        --inLeft;
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    ::iconv_close(cd);
    return out;
}

}  // namespace

std::string DetectTextEncoding(std::string_view bytes) {
    if (bytes.starts_with(kUtf8Bom)) return "UTF-8";
    if (bytes.starts_with("\xFF\xFE")) return "UTF-16LE";
    if (bytes.starts_with("\xFE\xFF")) return "UTF-16BE";
    std::string_view sample = bytes.substr(0, kSampleBytes);
    bool cut = sample.size() < bytes.size();
    if (LooksLikeUtf16(sample, false)) return "UTF-16LE";
    if (LooksLikeUtf16(sample, true)) return "UTF-16BE";
    if (IsValidUtf8(sample, cut)) return "UTF-8";

    std::string guess = UchardetGuess(sample);
    if (IsMultiByteGuess(guess)) return IconvName(guess);
    // A single-byte guess, or none: unsure for a short text, and wrong for one
    // that reads as Chinese even when it is long.
    bool chinese = ReadsAsChinese(sample);
    bool latin = guess.rfind("ISO-8859", 0) == 0 || guess == "WINDOWS-1252" || guess.empty();
    if (chinese && (latin || NonAsciiCount(sample) < kSureNonAscii)) return "GB18030";
    return guess.empty() ? "GB18030" : IconvName(guess);
}

std::string TextToUtf8WithBom(std::string_view bytes) {
    std::string encoding = DetectTextEncoding(bytes);
    if (encoding == "UTF-8") {
        if (bytes.starts_with(kUtf8Bom)) bytes.remove_prefix(kUtf8Bom.size());
        // Keep valid text as it is; mend what is not.
        std::string out(kUtf8Bom);
        if (IsValidUtf8(bytes, false)) return out.append(bytes);
        return out + DecodeToUtf8(bytes, "UTF-8");
    }
    if ((encoding == "UTF-16LE" && bytes.starts_with("\xFF\xFE")) ||
        (encoding == "UTF-16BE" && bytes.starts_with("\xFE\xFF")))
        bytes.remove_prefix(2);
    return std::string(kUtf8Bom) + DecodeToUtf8(bytes, encoding);
}

bool LooksLikeText(std::string_view bytes) {
    std::string_view sample = bytes.substr(0, kSampleBytes);
    if (sample.starts_with("\xFF\xFE") || sample.starts_with("\xFE\xFF") ||
        LooksLikeUtf16(sample, false) || LooksLikeUtf16(sample, true))
        return true;
    std::size_t controls = 0;
    for (char ch : sample) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == 0) return false;
        // Tab, line ends, form feed, escape (terminal colours) and the DOS
        // end-of-file mark are at home in text files.
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v' && c != 0x1A &&
            c != 0x1B && c != '\b')
            ++controls;
    }
    return controls * 100 <= sample.size();  // at most one in a hundred
}

}  // namespace quillet
