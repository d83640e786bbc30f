#include "pdf/reader/header_probe.h"

#include <cstring>
#include <iterator>

#include "pdf/reader/pdf_lexer.h"

namespace quillet {

namespace {

// Walks shorter than this are not remembered.
constexpr std::uint64_t kRememberedRun = 32;

}  // namespace

bool ObjectHeaderProbe::InClass(Class cls, std::uint64_t at) const {
    const unsigned char c = static_cast<unsigned char>(file_[at]);
    return cls == kSpace ? IsPdfWhitespace(c) : (c >= '0' && c <= '9');
}

// The first position at or after `from` whose byte is not of the class.
std::uint64_t ObjectHeaderProbe::SkipRun(Class cls, std::uint64_t from) {
    const std::uint64_t size = file_.size();
    if (from >= size) return size;
    auto& runs = runs_[cls];
    auto next = runs.upper_bound(from);
    if (next != runs.begin()) {
        auto prev = std::prev(next);
        if (from < prev->second) return prev->second;
    }
    const std::uint64_t stop = next != runs.end() ? next->first : size;
    std::uint64_t at = from;
    while (at < stop && InClass(cls, at)) ++at;
    std::uint64_t end = at;
    if (next != runs.end() && at == next->first) {
        end = next->second;  // the walk ran into a known run: join them
        runs.erase(next);
    }
    if (end - from >= kRememberedRun) runs[from] = end;
    return end;
}

bool ObjectHeaderProbe::Matches(std::uint64_t offset) {
    const std::uint64_t size = file_.size();
    std::uint64_t at = SkipRun(kSpace, offset);
    for (int number = 0; number < 2; ++number) {
        const std::uint64_t digits = SkipRun(kDigit, at);
        if (digits == at || digits >= size || !InClass(kSpace, digits)) return false;
        at = SkipRun(kSpace, digits + 1);
    }
    return size - at >= 3 && std::memcmp(file_.data() + at, "obj", 3) == 0;
}

}  // namespace quillet
