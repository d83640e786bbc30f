// The office converter of the Windows build against the scripted automation
// server: which sequence each kind of file takes, and the texts each outcome
// ends with.
#include "convert/convert_file.h"

#include <gtest/gtest.h>

#include "fake_server_registration.h"
#include "image_bytes.h"
#include "pdf_structure.h"
#include "platform/files.h"
#include "platform/utf.h"
#include "platform/win32/win32_path.h"

namespace quillet {
namespace {

// Drives ConvertFile on Windows against a scripted automation server and checks what the caller
// sees: the result, its error text, the calls logged and whether an output file exists. Tests go
// through Convert(), which loads a script, clears the old output and supplies an input file. An
// empty script lets the conversion succeed, and other scripts make a chosen call fail, hang or
// leave half a file. The fixture's folder holds both the inputs and the single output path that
// the conversions share.
class AutomationConverterTest : public ::testing::Test {
protected:
    ConvertResult Convert(const std::u16string& name, const std::string& script) {
        server_.Script(script);
        // The output path is reused, so a PDF from an earlier case must not pass for this one's
        // result.
        RemoveFile(output_);
        const std::u16string input = folder_.File(name);
        // Cases repeat names such as a.docx; the file is written the first time and reused after
        // that.
        return ConvertFile(PathPresent(input) ? input : folder_.Write(name, "a document"), output_);
    }

    // Must stay the first member: the server and the output path are built from it, and members
    // are initialised in the order they are declared.
    test::TempFolder folder_;
    test::FakeAutomationServer server_{win32::Wide(folder_.Path())};
    std::u16string output_ = folder_.File(u"0001.pdf");
};

TEST_F(AutomationConverterTest, WordFilesTakeWordsSequenceAndPresentationsPowerPoints) {
    struct Case {
        const char16_t* name;
        const char* opened;
    } cases[] = {
        {u"letter.docx", "Documents.call Open("}, {u"old letter.DOC", "Documents.call Open("},
        {u"notes.rtf", "Documents.call Open("},   {u"说明.txt", "Documents.call Open("},
        {u"deck.pptx", "Presentations.call Open("}, {u"old deck.ppt", "Presentations.call Open("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.name));
        const ConvertResult result = Convert(c.name, "");
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.errorText, u"");
        // Looks for the call together with the full quoted path, so the right application must
        // have opened this very file. The names include capitals, spaces and Chinese characters.
        EXPECT_NE(server_.Log().find(c.opened + std::string("\"") + ToUtf8(folder_.File(c.name)) + "\""),
                  std::string::npos)
            << server_.Log();
        EXPECT_TRUE(test::QpdfCheckPasses(output_));
    }
}

TEST_F(AutomationConverterTest, EachFailureEndsWithItsTextAndLeavesNoFile) {
    struct Case {
        const char16_t* name;
        const char* script;
        const char16_t* text;
    } cases[] = {
        {u"a.docx", "refuse-create", u"无法启动 Word"},
        {u"a.pptx", "refuse-create", u"无法启动 PowerPoint"},
        {u"a.docx", "fail Documents", u"Word 导出PDF失败"},
        {u"a.pptx", "fail Presentations", u"PowerPoint 导出PDF失败"},
        {u"a.docx", "fail Open", u"Word 导出PDF失败"},
        {u"a.pptx", "fail Open", u"PowerPoint 导出PDF失败"},
        // The application wrote part of a file before its export failed.
        {u"a.docx", "half-write ExportAsFixedFormat\nfail SaveAs2\nfail SaveAs", u"Word 导出PDF失败"},
        {u"a.pptx", "half-write SaveAs\nhalf-write ExportAsFixedFormat", u"PowerPoint 导出PDF失败"},
    };
    // To reach a failure after opening, a script must defeat every fallback: three export calls
    // for Word, two for PowerPoint.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const ConvertResult result = Convert(c.name, c.script);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.errorText, c.text);
        // After a half-write there is a file at the output path, so reporting the error is not
        // enough; the converter has to remove it too.
        EXPECT_FALSE(PathPresent(output_));
    }
}

// QUILLET_OFFICE_TIMEOUT bounds each conversion as on Linux; a job that is
// cancelled starts no application.
TEST_F(AutomationConverterTest, TimeLimitAndCancelRequestEndWithTheirReasons) {
    ::setenv("QUILLET_OFFICE_TIMEOUT", "5", 1);
    // The hang of 8 outlasts the limit of 5, so the conversion must end by the limit and add its
    // reason in brackets to the usual text.
    const ConvertResult hung = Convert(u"a.docx", "hang Open 8");
    ::unsetenv("QUILLET_OFFICE_TIMEOUT");
    EXPECT_EQ(hung.errorText, u"Word 导出PDF失败（超时）");
    EXPECT_FALSE(PathPresent(output_));

    CancelToken cancel;
    cancel.Cancel();
    server_.Script("");
    // The token is cancelled before either call, and a.docx is still there from the conversion
    // above. Both inputs exist, so cancelling is the only reason to stop.
    EXPECT_EQ(ConvertFile(folder_.File(u"a.docx"), output_, cancel).errorText, u"Word 导出PDF失败（已取消）");
    EXPECT_EQ(ConvertFile(folder_.Write(u"b.pptx", "x"), output_, cancel).errorText,
              u"PowerPoint 导出PDF失败（已取消）");
    EXPECT_EQ(server_.Log(), "");
}

TEST_F(AutomationConverterTest, WithoutTheApplicationsRegisteredTheyAreNotInstalled) {
    server_.Unregister();
    EXPECT_EQ(Convert(u"a.docx", "").errorText, u"未安装 Word");
    EXPECT_EQ(Convert(u"a.pptx", "").errorText, u"未安装 PowerPoint");
    // An empty log shows that the missing registration was noticed without any call reaching the
    // server.
    EXPECT_EQ(server_.Log(), "");
}

}  // namespace
}  // namespace quillet
