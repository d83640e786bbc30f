#pragma once
// PDF syntax as the program's writers produce it: numbers, strings and
// references, the framing of indirect objects, the classic cross-reference
// table and the trailer. Numbers never depend on the locale and are never
// written in exponent notation.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quillet {

// The first bytes of every file we write: the version line and a comment of
// four bytes above 127, so that transfer programs treat the file as binary.
inline constexpr std::string_view kPdfHeader = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";

// What closes an indirect object's body.
inline constexpr std::string_view kObjectEnd = "\nendobj\n";

// A signed integer in decimal.
void AppendInteger(std::string& out, std::int64_t value);

enum class TrailingZeros { Keep, Drop };

// A number: an integral value of magnitude below 10^15 as an integer, any
// other finite value in fixed notation with `decimals` digits after the full
// stop; with Drop, trailing zeros and then a bare full stop are removed. A
// value that is not finite is written as 0.
void AppendNumber(std::string& out, double value, int decimals, TrailingZeros zeros);

// A number exactly: an integral value of magnitude below 10^15 as an
// integer, any other finite value in the shortest fixed notation that reads
// back as the same double. A value that is not finite is written as 0.
void AppendExactNumber(std::string& out, double value);

// "<" + two upper-case hexadecimal digits per byte + ">".
void AppendHexString(std::string& out, std::string_view bytes);

// "n g R".
void AppendReference(std::string& out, std::int64_t number, std::int64_t generation);

// "n 0 obj\n": the line that opens indirect object n.
void AppendObjectHeader(std::string& out, std::int64_t number);

// The cross-reference table of objects 1 to n, whose headers start at
// `offsets` (n entries, in number order, none negative), followed by the
// trailer that names object 1 as the catalog. `tableOffset` is where the
// table itself starts in the file; `moreTrailer` holds further trailer
// entries, written after /Root.
void AppendXrefAndTrailer(std::string& out, std::span<const std::int64_t> offsets, std::int64_t tableOffset,
                          std::string_view moreTrailer = {});

}  // namespace quillet
