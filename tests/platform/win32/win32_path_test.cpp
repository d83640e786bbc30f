#include "platform/win32/win32_path.h"

#include <gtest/gtest.h>

namespace quillet::win32 {
namespace {

TEST(FileApiPath, ShortPathsPassUnchanged) {
    EXPECT_EQ(FileApiPath(u""), L"");
    EXPECT_EQ(FileApiPath(u"C:/Img/a.jpg"), L"C:/Img/a.jpg");
    EXPECT_EQ(FileApiPath(u"a.pdf"), L"a.pdf");
    EXPECT_EQ(FileApiPath(u"C:\\文档\\报告.docx"), L"C:\\文档\\报告.docx");
}

TEST(FileApiPath, LongPathsGetThePrefixAndBackslashes) {
    std::u16string folder = u"C:/" + std::u16string(300, u'x');
    // Windows doesn't resolve dots or forward slashes after that prefix, so "/./sub/../a.pdf" must
    // already have become "\a.pdf".
    std::wstring native = FileApiPath(folder + u"/./sub/../a.pdf");
    EXPECT_EQ(native, L"\\\\?\\C:\\" + std::wstring(300, L'x') + L"\\a.pdf");

    std::wstring share = FileApiPath(u"\\\\server\\share\\" + std::u16string(300, u'y'));
    EXPECT_EQ(share, L"\\\\?\\UNC\\server\\share\\" + std::wstring(300, L'y'));

    std::u16string prefixed = u"\\\\?\\C:\\" + std::u16string(300, u'z');
    EXPECT_EQ(FileApiPath(prefixed), Wide(prefixed));
}

}  // namespace
}  // namespace quillet::win32
