#pragma once
// Tests whether an object header ("n g obj") starts at a byte offset of the
// file, as the cross-reference stream decoder scores its candidates.
#include <cstdint>
#include <map>
#include <string_view>

namespace quillet {

// Remembers the long runs of white space and digits it has walked, so that
// many probes into one long run cost little more than one walk over it.
class ObjectHeaderProbe {
public:
    explicit ObjectHeaderProbe(std::string_view file) : file_(file) {}

    // White space (comments are not skipped), digits, one white-space byte,
    // white space, digits, one white-space byte, white space, "obj".
    bool Matches(std::uint64_t offset);

private:
    enum Class { kSpace = 0, kDigit = 1 };
    std::uint64_t SkipRun(Class cls, std::uint64_t from);
    bool InClass(Class cls, std::uint64_t at) const;

    std::string_view file_;
    std::map<std::uint64_t, std::uint64_t> runs_[2];  // start -> end of runs walked
};

}  // namespace quillet
