// The dispatch by file kind: what it refuses itself.
#include "convert/convert_file.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(ConvertFile, RefusesUnsupportedAndPdfInputs) {
    for (std::u16string input : {u"archive.zip", u"README", u"name.", u"dir.docx/file", u"x.pdf"}) {
        ConvertResult result = ConvertFile(input, u"out.pdf");
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.errorText, u"不支持的文件类型");
        EXPECT_TRUE(result.note.empty());
    }
}

}  // namespace
}  // namespace quillet
