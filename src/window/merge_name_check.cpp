#include "window/merge_name_check.h"

#include <string_view>

#include "filelist/path_helpers.h"
#include "platform/files.h"

namespace quillet {
namespace {

// The longest a name in a folder may be: bytes on Linux file systems,
// UTF-16 code units on Windows.
constexpr std::size_t kNameMax = 255;
// The longest file name the merge can make of it.
constexpr char16_t kLongestSuffix[] = u"_合并(999).pdf";

#if defined(_WIN32)
constexpr std::u16string_view kForbidden = u"\\/:*?\"<>|";

// The part of the name before its first dot, without trailing blanks, is
// what Windows compares with its device names.
bool NamesADevice(const std::u16string& name) {
    std::u16string base = AsciiLower(name.substr(0, name.find(u'.')));
    while (!base.empty() && base.back() == u' ') base.pop_back();
    for (std::u16string_view device : {u"con", u"prn", u"aux", u"nul"})
        if (base == device) return true;
    if (base.size() == 4 && (base.starts_with(u"com") || base.starts_with(u"lpt")) && base[3] >= u'1' && base[3] <= u'9')
        return true;
    return false;
}
#endif

}  // namespace

std::u16string MergeNameProblem(const std::u16string& name) {
    if (name.find(u'\0') != std::u16string::npos) return u"合并文件名不能包含空字符，请修改后再试。";
#if defined(_WIN32)
    for (char16_t c : name) {
        if (c < 0x20 || kForbidden.find(c) != std::u16string_view::npos)
            return u"合并文件名不能包含下列字符：\\ / : * ? \" < > |，请修改后再试。";
    }
    if (NamesADevice(name)) return FormatText(u"“%s”是系统保留的名称，不能用作合并文件名，请修改后再试。", {name});
    if (name.size() + std::u16string_view(kLongestSuffix).size() > kNameMax) return u"合并文件名太长，请缩短后再试。";
#else
    if (name.find(u'/') != std::u16string::npos) return u"合并文件名不能包含“/”，请修改后再试。";
    if (NativePath(name + kLongestSuffix).size() > kNameMax) return u"合并文件名太长，请缩短后再试。";
#endif
    return {};
}

}  // namespace quillet
