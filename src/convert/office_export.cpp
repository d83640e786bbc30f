#include "convert/office_export.h"

namespace quillet {

bool WordToPdf(const std::u16string&, const std::u16string&, std::u16string& errorText) {
    errorText = u"未安装 Word";
    return false;
}

bool PowerPointToPdf(const std::u16string&, const std::u16string&, std::u16string& errorText) {
    errorText = u"未安装 PowerPoint";
    return false;
}

}  // namespace quillet
