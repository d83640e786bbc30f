// Whole jobs of the Windows build with office files: the conversions run on
// the job's lanes, each in its own apartment, beside images through the
// session's GDI+, and the results are merged or placed as on Linux.
#include "job/conversion_worker.h"

#include <gtest/gtest.h>

#include "fake_server_registration.h"
#include "gdiplus_fixtures.h"
#include "image_bytes.h"
#include "pdf_structure.h"
#include "platform/files.h"
#include "platform/utf.h"
#include "platform/win32/win32_path.h"
#include "summary_reporter.h"

namespace quillet {
namespace {

using Reporter = test::SummaryReporter;

// Holds one scratch folder and one scripted server for the length of a test, so a test can run
// several jobs over the same files.
class AutomationJobTest : public ::testing::Test {
protected:
    // The script is set before the job starts because the conversions read their behaviour from
    // it. The job is handed over for good, and the reporter is returned once the call has filled
    // it. An empty script lets the exports succeed and replaces whatever an earlier run had set.
    Reporter Run(std::vector<std::u16string> files, bool merge, const std::string& script) {
        server_.Script(script);
        auto job = std::make_unique<ConvertJob>();
        job->files = std::move(files);
        job->merge = merge;
        Reporter reporter;
        ConversionWorker(std::move(job), reporter);
        return reporter;
    }

    // Must stay above server_, whose initialiser reads this folder's path: members are built in
    // the order they are declared and destroyed in reverse.
    test::TempFolder folder_;
    test::FakeAutomationServer server_{win32::Wide(folder_.Path())};
};

TEST_F(AutomationJobTest, OfficeFilesAndImagesMergeInListOrder) {
    const std::vector<std::u16string> files = {folder_.Write(u"报告.docx", "a document"),
                                               folder_.Write(u"scan.png", test::PngFile(test::Pattern(20, 10), 2)),
                                               folder_.Write(u"slides.pptx", "a presentation")};
    const Reporter r = Run(files, true, "");
    ASSERT_EQ(r.outcome.failCount, 0) << ToUtf8(r.summary);
    EXPECT_EQ(r.outcome.statusWord, u"合并完成");
    EXPECT_EQ(r.outcome.mergedFile, folder_.File(u"转换结果_合并.pdf"));
    EXPECT_TRUE(test::QpdfCheckPasses(r.outcome.mergedFile));
    // Three files of one page each.
    EXPECT_EQ(test::QpdfPageCount(r.outcome.mergedFile), 3);
}

TEST_F(AutomationJobTest, AFailedExportIsListedWithItsTextAndTheRestIsPlaced) {
    const std::vector<std::u16string> files = {folder_.Write(u"a.docx", "a document"),
                                               folder_.Write(u"b.pptx", "a presentation")};
    // The script applies to both files, so the status word is that of a job with no success at
    // all.
    const Reporter r = Run(files, false, "fail Open");
    EXPECT_EQ(r.outcome.statusWord, u"转换失败");  // nothing was placed
    EXPECT_NE(r.summary.find(u"a.docx  (Word 导出PDF失败)"), std::u16string::npos) << ToUtf8(r.summary);
    EXPECT_NE(r.summary.find(u"b.pptx  (PowerPoint 导出PDF失败)"), std::u16string::npos) << ToUtf8(r.summary);
    EXPECT_FALSE(PathPresent(folder_.File(u"a.pdf")));

    // The failed run left no a.pdf behind, so the same sources can now be placed under their plain
    // names.
    const Reporter placed = Run(files, false, "");
    EXPECT_EQ(placed.outcome.statusWord, u"转换完成") << ToUtf8(placed.summary);
    EXPECT_TRUE(test::QpdfCheckPasses(folder_.File(u"a.pdf")));
    EXPECT_TRUE(test::QpdfCheckPasses(folder_.File(u"b.pdf")));
}

}  // namespace
}  // namespace quillet
