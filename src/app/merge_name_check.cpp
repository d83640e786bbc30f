#include "app/merge_name_check.h"

#include "platform/files.h"

namespace quillet {
namespace {

// The longest a name in a folder may be on Linux file systems, in bytes.
constexpr std::size_t kNameMax = 255;
// The longest file name the merge can make of it.
constexpr char16_t kLongestSuffix[] = u"_合并(999).pdf";

}  // namespace

std::u16string MergeNameProblem(const std::u16string& name) {
    if (name.find(u'/') != std::u16string::npos) return u"合并文件名不能包含“/”，请修改后再试。";
    if (name.find(u'\0') != std::u16string::npos) return u"合并文件名不能包含空字符，请修改后再试。";
    if (NativePath(name + kLongestSuffix).size() > kNameMax) return u"合并文件名太长，请缩短后再试。";
    return {};
}

}  // namespace quillet
