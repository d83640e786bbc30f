/*
 * Shortens a merge name to the limit, dropping one unit more where the cut would split a surrogate
 * pair.
 */
#include "app/settings_file.h"

namespace quillet {

std::u16string LimitMergeName(std::u16string name) {
    if (name.size() <= kMaxMergeNameLength) return name;
    std::size_t cut = kMaxMergeNameLength;
    if (name[cut - 1] >= 0xD800 && name[cut - 1] <= 0xDBFF) --cut;
    name.resize(cut);
    return name;
}

}  // namespace quillet
