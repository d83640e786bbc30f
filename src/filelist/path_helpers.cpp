/*
 * Takes paths apart by their text alone and finds free names for new files; the file system is
 * asked only whether a path exists and how long a name may be. UniquePath builds candidates from
 * stem, number, extension and parent and tests them in turn.
 */
#include "filelist/path_helpers.h"

#include "platform/files.h"

namespace quillet {
namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// Index of the last separator, or npos.
std::size_t LastSeparator(std::u16string_view path) {
    for (std::size_t i = path.size(); i-- > 0;)
        if (IsSeparator(path[i])) return i;
    return std::u16string_view::npos;
}

}  // namespace

std::u16string AsciiLower(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    return out;
}

std::u16string PathFileName(std::u16string_view path) {
    std::size_t s = LastSeparator(path);
    return std::u16string(s == std::u16string_view::npos ? path : path.substr(s + 1));
}

std::u16string PathExtension(std::u16string_view path) {
    std::size_t d = path.rfind(u'.');
    if (d == std::u16string_view::npos) return {};
    std::size_t s = LastSeparator(path);
    // A dot before the last separator belongs to a folder: a.b/c has no extension.
    if (s != std::u16string_view::npos && d < s) return {};
    if (d + 1 == path.size()) return {};
    return AsciiLower(path.substr(d));
}

std::u16string PathStem(std::u16string_view path) {
    std::u16string name = PathFileName(path);
    std::size_t d = name.rfind(u'.');
    // A leading dot does not end the stem, so .pdf is its own stem, while PathExtension gives .pdf
    // for it too.
    if (d != std::u16string::npos && d != 0) name.resize(d);
    return name;
}

std::u16string PathParent(std::u16string_view path) {
    std::size_t s = LastSeparator(path);
    if (s == std::u16string_view::npos) return std::u16string(u".") + kPathSeparator;
    // The separator stays, so the root / is its own parent.
    return std::u16string(path.substr(0, s + 1));
}

std::u16string PathJoin(std::u16string_view folder, std::u16string_view name) {
    if (folder.empty()) return std::u16string(name);
    std::u16string out(folder);
    if (!IsSeparator(folder.back())) out.push_back(kPathSeparator);
    out.append(name);
    return out;
}

bool PathExists(std::u16string_view path) { return PathPresent(path); }

std::u16string FreeNameCandidate(std::u16string_view path, int n, std::size_t nameLimit) {
    if (n <= 1) return std::u16string(path);
    std::u16string stem = PathStem(path);
    const std::u16string extension = PathExtension(path);
    // For /d/a.pdf and 2 the result is /d/a(2).pdf.
    std::u16string name = FormatText(u"%s(%d)%s", {stem, n, extension});
    // A limit of 0 means none. Only the stem is cut, so the number and extension survive; once the
    // stem is empty the name may still be too long.
    while (nameLimit > 0 && !stem.empty() && FileNameLength(name) > nameLimit) {
        // Whole characters only: a surrogate pair goes as one.
        std::size_t cut = stem.size() - 1;
        if (cut > 0 && stem[cut] >= 0xDC00 && stem[cut] <= 0xDFFF && stem[cut - 1] >= 0xD800 && stem[cut - 1] <= 0xDBFF)
            --cut;
        stem.resize(cut);
        name = FormatText(u"%s(%d)%s", {stem, n, extension});
    }
    return PathJoin(PathParent(path), name);
}

std::u16string UniquePath(std::u16string_view path) {
    if (!PathExists(path)) return std::u16string(path);
    const std::size_t limit = FileNameLimit(PathParent(path));
    for (int i = 2; i <= kFreeNameCandidates; ++i) {
        std::u16string candidate = FreeNameCandidate(path, i, limit);
        if (!PathExists(candidate)) return candidate;
    }
    // With all candidates taken the path itself comes back, although it exists.
    return std::u16string(path);
}

}  // namespace quillet
