// Images in a whole job: a multi-page TIFF merges as one input with one
// bookmark on its first page, and the remarks of damaged images reach the
// summary without making the job fail.
#include <gtest/gtest.h>

#include <QImage>

#include "image_fixtures.h"
#include "job/conversion_worker.h"
#include "pdf_inspect.h"
#include "platform/files.h"
#include "platform/utf.h"
#include "summary_reporter.h"

namespace quillet {
namespace {

using test::PatternImage;

using Summary = test::SummaryReporter;

// A TIFF of three pages whose third cannot be decoded, and a JPEG cut short.
struct DamagedInputs {
    // Writes the three files into the caller's folder, which must outlive their use. The image
    // bytes need not be kept, as only the paths are used afterwards.
    explicit DamagedInputs(const test::TempFolder& folder) {
        std::vector<test::TiffPageOptions> pages(3);
        for (auto& page : pages) {
            page.image = PatternImage(16, 12);
            page.deflate = true;
        }
        std::string tiff = test::MakeTiffPages(pages);
        // Page indices count from 0, so 2 is the third page; two good pages remain, which the page
        // counts below rely on.
        test::DamageTiffPageData(tiff, 2);
        test::JpegOptions o;
        o.width = 20;
        o.height = 10;
        const std::string jpeg = test::MakeJpeg(o);
        scan = folder.Write(u"scan.tif", tiff);
        // Losing the last 40 bytes takes the end marker with it, while the headers stay, so the
        // photo still converts but earns a remark.
        photo = folder.Write(u"photo.jpg", jpeg.substr(0, jpeg.size() - 40));
        plain = folder.Write(u"plain.png", test::MakePng(PatternImage(8, 8)));
    }
    std::u16string scan, photo, plain;
};

// The remarks follow the order of the inputs, and plain.png has none, hence a count of 2. Both
// tests expect this exact ending.
constexpr char16_t kNotes[] =
    u"\n\n提示 2 个：\nscan.tif  (第 3 页已损坏，文档止于第 2 页)\nphoto.jpg  (图片数据不完整，已按现有部分转换)\n";

TEST(ImageJobTest, AMultiPageInputMergesWithOneBookmarkOnItsFirstPageAndItsRemarkInTheSummary) {
    test::TempFolder folder;
    DamagedInputs inputs(folder);
    auto job = std::make_unique<ConvertJob>();
    job->files = {inputs.scan, inputs.photo, inputs.plain};
    job->merge = true;
    job->outputPath = folder.File(u"merged.pdf");
    Summary reporter;
    // The job is handed over here and must not be touched afterwards. The reporter stays with the
    // test and holds the outcome and the summary for the checks that follow.
    ConversionWorker(std::move(job), reporter);

    EXPECT_EQ(reporter.outcome.failCount, 0);
    EXPECT_FALSE(reporter.outcome.mergeFailed);
    EXPECT_TRUE(reporter.summary.ends_with(kNotes)) << ToUtf8(reporter.summary);
    const std::u16string merged = folder.File(u"merged.pdf");
    // Two good pages of the scan plus one each for the photo and the plain picture.
    ASSERT_EQ(test::QpdfPageCount(merged), 4);
    const std::string json = test::QpdfJson(merged);
    std::size_t at = 0;
    // The search position moves forward through the JSON, so the bookmarks must appear in input
    // order. The scan fills pages 1 and 2, which puts the photo on page 3 and the plain picture on
    // page 4.
    for (auto [title, page] : {std::pair{"scan", 1}, std::pair{"photo", 3}, std::pair{"plain", 4}}) {
        at = json.find("\"destpageposfrom1\": " + std::to_string(page), at);
        ASSERT_NE(at, std::string::npos) << title;
        const std::size_t titleAt = json.find("\"title\": \"", at);
        ASSERT_NE(titleAt, std::string::npos) << title;
        // The searched text is 10 characters long, so the title starts right after it. Comparing
        // one character more takes in the closing quote and rules out a longer title such as
        // "scan.tif".
        EXPECT_EQ(json.substr(titleAt + 10, std::string(title).size() + 1), std::string(title) + "\"");
    }
    EXPECT_EQ(json.find("\"destpageposfrom1\": 2"), std::string::npos) << "one bookmark per input";
}

TEST(ImageJobTest, RemarksReachTheSummaryOfPlacedResultsToo) {
    test::TempFolder folder;
    DamagedInputs inputs(folder);
    auto job = std::make_unique<ConvertJob>();
    // Without merge and an output path each input gets its own PDF; the scan's is found next to it
    // as scan.pdf.
    job->files = {inputs.scan, inputs.photo, inputs.plain};
    Summary reporter;
    ConversionWorker(std::move(job), reporter);
    EXPECT_EQ(reporter.outcome.failCount, 0);
    EXPECT_TRUE(reporter.summary.starts_with(u"转换完成\n全部转换成功，共 3 个文件。")) << ToUtf8(reporter.summary);
    EXPECT_TRUE(reporter.summary.ends_with(kNotes)) << ToUtf8(reporter.summary);
    EXPECT_EQ(test::QpdfPageCount(folder.File(u"scan.pdf")), 2);
}

}  // namespace
}  // namespace quillet
