/*
 * Literal concatenation sets QUILLET_VERSION into the text, so it must be a string literal.
 */
#include "app/about_text.h"

namespace quillet {

std::u16string AboutCaption() { return u"关于 Orvel PDF工具"; }

std::u16string AboutText() {
    return u"Orvel PDF工具 版本 " QUILLET_VERSION
           u"\n\n把图片、Word、PowerPoint 和 PDF 文件一键转换或合并为 PDF。";
}

}  // namespace quillet
