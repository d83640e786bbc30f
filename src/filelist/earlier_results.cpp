/*
 * Marks the PDFs of a folder that look like results of an earlier conversion, in two passes: the
 * first collects the stems of the files that are not PDFs, the second looks each PDF's stem up
 * among them. Two passes let a PDF come before its source in the list.
 */
#include "filelist/earlier_results.h"

#include <unordered_set>

#include "filelist/path_helpers.h"

namespace quillet {
namespace {

// Names compare as the file system compares them: exactly on Linux, with
// ASCII case folded on Windows.
std::u16string NameKey(std::u16string_view name) {
#ifdef _WIN32
    return AsciiLower(name);
#else
    return std::u16string(name);
#endif
}

// `stem` without a free-name number "(2)" … "(999)" at its end.
std::u16string_view WithoutFreeNameNumber(std::u16string_view stem) {
    // "图1(12)" gives "图1", while "图1(1)", "图1(02)" and a bare "(2)" stay whole.
    if (stem.size() < 3 || stem.back() != u')') return stem;
    const std::size_t open = stem.rfind(u'(');
    if (open == std::u16string_view::npos || open == 0) return stem;
    const std::u16string_view digits = stem.substr(open + 1, stem.size() - open - 2);
    if (digits.empty() || digits.size() > 3 || digits[0] == u'0') return stem;
    int n = 0;
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9') return stem;
        n = n * 10 + (c - u'0');
    }
    return n >= 2 ? stem.substr(0, open) : stem;
}

}  // namespace

std::vector<bool> EarlierResults(const std::vector<std::u16string>& names) {
    std::unordered_set<std::u16string> sourceStems;
    for (const std::u16string& name : names)
        if (PathExtension(name) != u".pdf") sourceStems.insert(NameKey(PathStem(name)));

    std::vector<bool> earlier;
    earlier.reserve(names.size());
    for (const std::u16string& name : names) {
        if (PathExtension(name) != u".pdf") {
            earlier.push_back(false);
            continue;
        }
        const std::u16string stem = PathStem(name);
        // `base` is a view into `stem`, which must live as long. Both are looked up, because a
        // source may itself be called "图1(2).jpg".
        const std::u16string_view base = WithoutFreeNameNumber(stem);
        const bool namedAfterSource = sourceStems.count(NameKey(stem)) > 0 || sourceStems.count(NameKey(base)) > 0;
        earlier.push_back(namedAfterSource || base.ends_with(u"_合并"));
    }
    return earlier;
}

}  // namespace quillet
