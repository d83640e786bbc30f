#pragma once
// Bounded printf-style formatting of UTF-16 texts.
//
// The program's messages are format strings with %s (a UTF-16 text), %d, %u,
// %ld, %lu, %lld, %llu (integers), optional '0'/'-' flags and a width, and %%.
// Arguments are type-checked at the call site: each one is a FormatArg, which
// is either a text or an integer. A result longer than the limit is cut at
// the limit (counted in UTF-16 code units), as a fixed-size buffer would.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace quillet {

class FormatArg {
public:
    FormatArg(std::u16string_view text) : isText_(true), text_(text) {}
    FormatArg(const std::u16string& text) : isText_(true), text_(text) {}
    FormatArg(const char16_t* text) : isText_(true), text_(text ? text : u"") {}
    template <class T, class = std::enable_if_t<std::is_integral_v<T>>>
    FormatArg(T value) : isText_(false) {
        if constexpr (std::is_signed_v<T>) {
            negative_ = value < 0;
            magnitude_ = negative_ ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        } else {
            magnitude_ = static_cast<std::uint64_t>(value);
        }
    }

    bool IsText() const { return isText_; }
    std::u16string_view Text() const { return text_; }
    bool Negative() const { return negative_; }
    std::uint64_t Magnitude() const { return magnitude_; }

private:
    bool isText_ = false;
    std::u16string_view text_;
    bool negative_ = false;
    std::uint64_t magnitude_ = 0;
};

// Formats `format` with `args`; the result holds at most `limit` code units.
// A conversion without a matching argument writes nothing.
std::u16string FormatBounded(std::size_t limit, std::u16string_view format,
                             std::initializer_list<FormatArg> args);

}  // namespace quillet
