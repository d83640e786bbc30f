#pragma once
// Finds object headers ("12 0 obj") in the bytes of a file, front to back:
// one substring search for "obj", and a few bytes looked at backwards from
// each hit.
#include <cstdint>
#include <string_view>

namespace quillet {

class ObjectHeaderScanner {
public:
    explicit ObjectHeaderScanner(std::string_view file) : file_(file) {}

    // The next header: where its object number starts, the number and the
    // generation (both fit 32 bits; the number may be 0). False at the end.
    // A hit needs white space before "obj" (so "endobj" is none), and digits,
    // white space and digits before that; the byte before the object number
    // is not examined.
    bool Next(std::uint64_t& start, std::int32_t& number, std::int32_t& generation);

    // Goes on searching from `pos`, when that lies ahead (past the data of a
    // stream just read, so that nothing inside it is taken for a header).
    void SkipTo(std::uint64_t pos) {
        if (pos > from_) from_ = pos;
    }

private:
    std::string_view file_;
    std::uint64_t from_ = 0;
};

}  // namespace quillet
