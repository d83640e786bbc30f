#include "job/conversion_worker.h"

#include <gtest/gtest.h>

#include "job/worker_fixture.h"
#include "run_command.h"

namespace quillet {
namespace {

using ConversionWorkerTest = test::WorkerTest;

TEST_F(ConversionWorkerTest, OnlyPdfInputsWriteNothing) {
    std::u16string a = Pdf(u"in/a.pdf"), b = Pdf(u"in/Scan.PDF");
    auto r = Run({a, b});
    EXPECT_EQ(r.progress, (std::vector<std::u16string>{u"正在转换 (1/2)：a.pdf", u"正在转换 (2/2)：Scan.PDF"}));
    EXPECT_EQ(r.done, u"转换完成\n全部转换成功，共 0 个文件。");
    EXPECT_EQ(r.outcome.statusWord, u"转换完成");
    EXPECT_EQ(r.outcome.message, u"全部转换成功，共 0 个文件。");
    EXPECT_EQ(r.outcome.failCount, 0);
    EXPECT_EQ(Names(u"in"), (std::vector<std::string>{"Scan.PDF", "a.pdf"}));
}

TEST_F(ConversionWorkerTest, FailedConversionsAreListedInOrder) {
    std::u16string a = Pdf(u"in/a.pdf");
    std::u16string zip = Write(u"in/x.zip", "PK");
    std::u16string readme = Write(u"in/README", "text");
    auto r = Run({zip, a, readme});
    EXPECT_EQ(r.done, u"部分转换失败\n成功：0 个\n失败：2 个\n\n失败文件：\n"
                      u"x.zip  (不支持的文件类型)\nREADME  (不支持的文件类型)\n");
    EXPECT_EQ(r.outcome.failCount, 2);
    EXPECT_FALSE(r.outcome.mergeFailed);
    EXPECT_EQ(Names(u"in"), (std::vector<std::string>{"README", "a.pdf", "x.zip"}));
}

TEST_F(ConversionWorkerTest, ConvertedImagesArePlacedBesideTheirSources) {
    std::u16string png = Write(u"in/a.png", test::TinyPng());
    std::u16string bmp = Write(u"in/a.bmp", test::TinyBmp());
    std::u16string pdf = Pdf(u"in/c.pdf");
    Write(u"in/a.pdf", "mine");
    auto r = Run({png, pdf, bmp});
    ASSERT_EQ(r.done, u"转换完成\n全部转换成功，共 2 个文件。\n\n输出目录：\n" + root + u"in/");
    EXPECT_EQ(Read(root + u"in/a.pdf"), "mine");
    for (const char* name : {"a(2).pdf", "a(3).pdf"}) {
        auto pages = test::RunCommand({"qpdf", "--show-npages", NativePath(root) + "in/" + name});
        EXPECT_EQ(pages.exitCode, 0) << name;
        EXPECT_EQ(pages.out, "1\n") << name;
    }
    EXPECT_EQ(Names(u"in"), (std::vector<std::string>{"a(2).pdf", "a(3).pdf", "a.bmp", "a.pdf", "a.png",
                                                      "c.pdf"}));
}

TEST_F(ConversionWorkerTest, SessionAndPrivateFolderSpanTheJob) {
    auto r = Run({Pdf(u"in/a.pdf"), Write(u"in/x.zip", "PK")});
    EXPECT_TRUE(r.privateFolder);
    EXPECT_EQ(r.jobFolder.rfind(tmp + u"OrvelQuillet_", 0), 0u) << ToUtf8(r.jobFolder);
    EXPECT_TRUE(r.folderAliveAtSessionEnd) << "the session must end before its folder goes";
}

TEST_F(ConversionWorkerTest, WithoutAJobFolderConversionsFailOneByOne) {
    ::setenv("TMPDIR", NativePath(root + u"missing/").c_str(), 1);
    std::u16string a = Pdf(u"in/a.pdf");
    std::u16string png = Write(u"in/p.png", "not looked at");
    auto r = Run({png, a});
    EXPECT_EQ(r.done, u"部分转换失败\n成功：0 个\n失败：1 个\n\n失败文件：\np.png  (无法创建临时文件夹)\n");
    EXPECT_EQ(GetEntryType(root + u"missing"), EntryType::None);
    EXPECT_EQ(Names(u"in"), (std::vector<std::string>{"a.pdf", "p.png"}));
}

TEST_F(ConversionWorkerTest, ThreadTakesTheJobAndReportsOnce) {
    auto job = std::make_unique<ConvertJob>();
    job->files = {Pdf(u"in/a.pdf")};
    test::RecordingReporter reporter;
    std::thread thread;
    ASSERT_TRUE(StartConversionThread(job, reporter, thread));
    EXPECT_EQ(job, nullptr);
    // A second start while the first thread is held is refused.
    auto second = std::make_unique<ConvertJob>();
    EXPECT_FALSE(StartConversionThread(second, reporter, thread));
    EXPECT_NE(second, nullptr);
    std::thread::id worker = thread.get_id();
    thread.join();
    EXPECT_EQ(reporter.doneCount, 1);
    EXPECT_EQ(reporter.doneThread, worker);
    EXPECT_EQ(reporter.done, u"转换完成\n全部转换成功，共 0 个文件。");
    EXPECT_TRUE(Names(u"tmp").empty());
}

}  // namespace
}  // namespace quillet
