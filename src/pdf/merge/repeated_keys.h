#pragma once
// A dictionary read from a damaged file may give a key twice. Lookups take
// the first entry of a key, so a copy writes that one and leaves the later
// ones out: a dictionary with a repeated key is broken for other readers,
// which take the last.
#include <cstddef>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "pdf/reader/pdf_object.h"

namespace quillet {

class RepeatedKeys {
public:
    explicit RepeatedKeys(const std::vector<DictEntry>& entries) : entries_(entries) {
        if (entries.size() <= kCompareDirectly) return;
        // Large dictionaries (name lists, big resource dictionaries) are
        // looked through once instead of pairwise.
        repeated_.resize(entries.size());
        std::unordered_set<std::string_view> seen;
        seen.reserve(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) repeated_[i] = !seen.insert(entries[i].key).second;
    }

    // True when an entry before entries[index] has the same key.
    bool operator()(std::size_t index) const {
        if (!repeated_.empty()) return repeated_[index];
        for (std::size_t i = 0; i < index; ++i)
            if (entries_[i].key == entries_[index].key) return true;
        return false;
    }

private:
    static constexpr std::size_t kCompareDirectly = 24;
    const std::vector<DictEntry>& entries_;
    std::vector<bool> repeated_;
};

}  // namespace quillet
