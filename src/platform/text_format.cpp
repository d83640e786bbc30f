/*
 * Expands a format string from left to right, taking one argument for each known conversion. The
 * argument's own type decides whether text or digits are written; the conversion letter only
 * affects sign and zero padding. The output may run past the limit while it is being built and is
 * cut once at the end.
 */
#include "platform/text_format.h"

#include <algorithm>

namespace quillet {
namespace {

// Digits come out lowest first and are then reversed. The do-while gives "0" for zero, and the
// longest 64-bit value has 20 digits, so the buffer suffices.
std::u16string Digits(std::uint64_t value) {
    char16_t buffer[24];
    std::size_t n = 0;
    do {
        buffer[n++] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    std::reverse(buffer, buffer + n);
    return std::u16string(buffer, n);
}

// Writes one argument with the printf padding rules for the given flags.
void AppendConverted(std::u16string& out, const FormatArg& arg, char16_t conversion,
                     bool zeroPad, bool leftAlign, std::size_t width) {
    std::u16string body;
    std::u16string sign;
    if (conversion == u's') {
        if (arg.IsText()) {
            body = std::u16string(arg.Text());
        } else {
            body = Digits(arg.Magnitude());
            if (arg.Negative()) sign = u"-";
        }
        zeroPad = false;
    } else {
        if (arg.IsText()) {
            body = std::u16string(arg.Text());
            zeroPad = false;
        } else {
            body = Digits(arg.Magnitude());
            // %u drops the sign and shows the magnitude: -5 gives "5".
            if (arg.Negative() && conversion != u'u') sign = u"-";
        }
    }
    std::size_t length = sign.size() + body.size();
    // Width is a minimum, so longer text is never cut here. For -42 and width 5 the pad is 2:
    // "%05d" gives "-0042", "%-5d" gives "-42  " and "%5d" gives "  -42".
    std::size_t pad = width > length ? width - length : 0;
    if (leftAlign) {
        out += sign;
        out += body;
        out.append(pad, u' ');
    } else if (zeroPad) {
        out += sign;
        out.append(pad, u'0');
        out += body;
    } else {
        out.append(pad, u' ');
        out += sign;
        out += body;
    }
}

}  // namespace

std::u16string FormatBounded(std::size_t limit, std::u16string_view format,
                             std::initializer_list<FormatArg> args) {
    std::u16string out;
    auto next = args.begin();
    for (std::size_t i = 0; i < format.size() && out.size() <= limit; ++i) {
        char16_t c = format[i];
        if (c != u'%') {
            out.push_back(c);
            continue;
        }
        std::size_t j = i + 1;
        if (j < format.size() && format[j] == u'%') {
            out.push_back(u'%');
            i = j;
            continue;
        }
        bool zeroPad = false;
        bool leftAlign = false;
        for (; j < format.size() && (format[j] == u'0' || format[j] == u'-'); ++j) {
            if (format[j] == u'0') zeroPad = true;
            if (format[j] == u'-') leftAlign = true;
        }
        std::size_t width = 0;
        // Capping at every digit keeps the number from overflowing and the padding bounded: 99999
        // goes 9, 99, 999, 4096, 4096.
        for (; j < format.size() && format[j] >= u'0' && format[j] <= u'9'; ++j)
            width = std::min<std::size_t>(width * 10 + (format[j] - u'0'), 4096);
        // Length modifiers change nothing, since FormatArg already holds a 64-bit magnitude.
        while (j < format.size() && (format[j] == u'l' || format[j] == u'h' || format[j] == u'z'))
            ++j;
        // A format that ends inside a conversion loses that piece: "50%" gives "50".
        if (j >= format.size()) break;
        char16_t conversion = format[j];
        if (conversion == u'i') conversion = u'd';
        if (conversion == u'd' || conversion == u'u' || conversion == u's') {
            if (next != args.end()) AppendConverted(out, *next++, conversion, zeroPad, leftAlign, width);
        } else {
            // An unknown conversion is copied as it stands.
            out.append(format.substr(i, j - i + 1));
        }
        i = j;
    }
    if (out.size() > limit) out.resize(limit);
    return out;
}

}  // namespace quillet
