/*
 * Runs whole jobs over small real files in a scratch folder and compares the closing text, the
 * outcome fields and the folder listings afterwards. Inputs are made first, then Run or
 * RunCancelled does the job, and then both the report and the disk are checked, so a leftover or
 * missing output shows up as well as a wrong message. Many summaries are compared character for
 * character, so a change of wording or line breaks in the job has to be repeated here. The thread
 * test at the end leaves Run aside and starts the worker itself with a recording reporter.
 */
#include "job/conversion_worker.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "filelist/path_helpers.h"
#include "job/worker_fixture.h"
#include "odd_files.h"
#include "run_command.h"

namespace quillet {
namespace {

using ConversionWorkerTest = test::WorkerTest;

// PDFs take part in the progress numbering but are not converted, so two inputs give (1/2) and
// (2/2) and still a count of 0. Scan.PDF checks that the extension is matched without regard to
// case.
TEST_F(ConversionWorkerTest, OnlyPdfInputsWriteNothing) {
    std::u16string a = Pdf(u"in/a.pdf"), b = Pdf(u"in/Scan.PDF");
    auto r = Run({a, b});
    EXPECT_EQ(r.progress, (std::vector<std::u16string>{u"正在转换 (1/2)：a.pdf", u"正在转换 (2/2)：Scan.PDF"}));
    EXPECT_EQ(r.done, u"转换完成\n全部转换成功，共 0 个文件。");
    EXPECT_EQ(r.outcome.statusWord, u"转换完成");
    EXPECT_EQ(r.outcome.message, u"全部转换成功，共 0 个文件。");
    EXPECT_EQ(r.outcome.failCount, 0);
    // Names sorts by byte value, which puts the capital S before the small a.
    EXPECT_EQ(Names(u"in"), (std::vector<std::string>{"Scan.PDF", "a.pdf"}));
}

TEST_F(ConversionWorkerTest, FailedConversionsAreListedInOrder) {
    std::u16string a = Pdf(u"in/a.pdf");
    std::u16string zip = Write(u"in/x.zip", "PK");
    std::u16string readme = Write(u"in/README", "text");
    // The PDF between the two bad inputs counts neither as a success nor as a failure: three
    // inputs give 0 and 2.
    auto r = Run({zip, a, readme});
    // Nothing was written: the job failed, not partly.
    EXPECT_EQ(r.done, u"转换失败\n成功：0 个\n失败：2 个\n\n失败文件：\n"
                      u"x.zip  (不支持的文件类型)\nREADME  (不支持的文件类型)\n");
    EXPECT_EQ(r.outcome.failCount, 2);
    EXPECT_FALSE(r.outcome.mergeFailed);
    EXPECT_EQ(Names(u"in"), (std::vector<std::string>{"README", "a.pdf", "x.zip"}));
}

TEST_F(ConversionWorkerTest, ConvertedImagesArePlacedBesideTheirSources) {
    std::u16string png = Write(u"in/a.png", test::TinyPng());
    std::u16string bmp = Write(u"in/a.bmp", test::TinyBmp());
    std::u16string pdf = Pdf(u"in/c.pdf");
    // This file already holds the name that both images would take. The numbering therefore starts
    // at 2: a.png, first in the list, gets a(2).pdf and a.bmp gets a(3).pdf.
    Write(u"in/a.pdf", "mine");
    auto r = Run({png, pdf, bmp});
    ASSERT_EQ(r.done, u"转换完成\n全部转换成功，共 2 个文件。\n\n已生成：\n" + root + u"in/a(2).pdf\n" + root +
                          u"in/a(3).pdf");
    EXPECT_EQ(r.outcome.writtenFiles, (std::vector<std::u16string>{root + u"in/a(2).pdf", root + u"in/a(3).pdf"}));
    EXPECT_EQ(r.outcome.outputFolder, root + u"in/");
    EXPECT_EQ(r.outcome.mergedFile, u"");
    EXPECT_EQ(Read(root + u"in/a.pdf"), "mine");
    // qpdf opens the results independently of the converter; one image must give exactly one page.
    for (const char* name : {"a(2).pdf", "a(3).pdf"}) {
        auto pages = test::RunCommand({"qpdf", "--show-npages", NativePath(root) + "in/" + name});
        EXPECT_EQ(pages.exitCode, 0) << name;
        EXPECT_EQ(pages.out, "1\n") << name;
    }
    EXPECT_EQ(Names(u"in"), (std::vector<std::string>{"a(2).pdf", "a(3).pdf", "a.bmp", "a.pdf", "a.png",
                                                      "c.pdf"}));
}

// Hidden temporary outputs that killed jobs left (on file systems without
// unnamed files) are removed from every folder a job writes into; a young
// one, which a running job may just have made, stays.
TEST_F(ConversionWorkerTest, AJobRemovesStaleHiddenOutputsFromTheFoldersItWritesInto) {
    // Backdates the file by age seconds. Access and modification time are both set, and only after
    // the write, because writing would set the modification time to now again.
    const auto hidden = [&](const std::u16string& relative, int age) {
        std::u16string path = Write(relative, "part of an output");
        const timespec past{std::time(nullptr) - age, 0};
        const timespec times[2] = {past, past};
        EXPECT_EQ(::utimensat(AT_FDCWD, NativePath(path).c_str(), times, 0), 0);
    };
    std::u16string png = Write(u"in/a.png", test::TinyPng());
    hidden(u"in/.quillet-0abcdefghi.tmp", 600);
    hidden(u"in/.quillet-1abcdefghi.tmp", 0);
    hidden(u"out/.quillet-2abcdefghi.tmp", 600);
    // This job writes into in/ only: the 600-second-old file there goes, the fresh one stays, and
    // the equally old one in out/ is not touched.
    Run({png});
    EXPECT_EQ(Names(u"in"), (std::vector<std::string>{".quillet-1abcdefghi.tmp", "a.pdf", "a.png"}));
    EXPECT_EQ(Names(u"out"), std::vector<std::string>{".quillet-2abcdefghi.tmp"}) << "a folder not written to";
    // The explicit output path makes out/ a folder that this merge writes into, so its old hidden
    // file goes now.
    Run({png}, true, {}, root + u"out/merged.pdf");
    EXPECT_EQ(Names(u"out"), std::vector<std::string>{"merged.pdf"});
}

// A FIFO, a socket or a device among the inputs fails at once with its
// converter's text and the reason; the rest of the job goes on.
TEST_F(ConversionWorkerTest, InputsThatAreNoRegularFilesFailAtOnce) {
    MakeFolder(u"in");
    const std::string in = NativePath(root + u"in/");
    enum Odd { Fifo, Socket, Device };
    struct Case {
        const char* name;
        Odd odd;
        const char16_t* failure;
    };
    // The extension decides which converter's text is expected, while the reason in the inner
    // brackets is the same for a FIFO, a socket and a device.
    const Case cases[] = {
        {"a.jpg", Fifo, u"a.jpg  (无法解码图片（不是普通文件）)\n"},
        {"b.png", Socket, u"b.png  (无法解码图片（不是普通文件）)\n"},
        {"c.tif", Device, u"c.tif  (无法解码图片（不是普通文件）)\n"},
        {"d.docx", Fifo, u"d.docx  (Word 导出PDF失败（不是普通文件）)\n"},
        {"e.txt", Fifo, u"e.txt  (Word 导出PDF失败（不是普通文件）)\n"},
        {"f.rtf", Device, u"f.rtf  (Word 导出PDF失败（不是普通文件）)\n"},
        {"g.pptx", Fifo, u"g.pptx  (PowerPoint 导出PDF失败（不是普通文件）)\n"},
        {"h.ppt", Socket, u"h.ppt  (PowerPoint 导出PDF失败（不是普通文件）)\n"},
    };
    std::vector<std::u16string> files;
    std::vector<std::string> fifos;
    std::u16string failures;
    for (const Case& c : cases) {
        // The device case is a link to /dev/zero, which needs no right to create device nodes.
        // Reading it never reaches an end, so a converter that tried to read it whole would not
        // finish.
        const std::string path = in + c.name;
        bool made = c.odd == Fifo     ? test::MakeFifo(path)
                    : c.odd == Socket ? test::MakeSocket(path)
                                      : test::MakeSymlink("/dev/zero", path);
        ASSERT_TRUE(made) << c.name;
        // Only FIFOs go to the watchdog: opening one for reading normally blocks until something
        // opens it for writing.
        if (c.odd == Fifo) fifos.push_back(path);
        files.push_back(PathFromNative(path));
        // Collected in table order, which is also the order of the inputs, so the expected list
        // checks the order of the failures too.
        failures += c.failure;
    }
    // A good image after the eight odd inputs shows that the job reaches the end of its list: 1
    // success, 8 failures.
    files.push_back(Write(u"in/z.png", test::TinyPng()));
    test::FifoWatchdog watchdog(fifos);
    auto r = Run(files);
    EXPECT_FALSE(watchdog.Fired()) << "the job blocked on a FIFO";
    EXPECT_EQ(r.done, u"部分转换失败\n成功：1 个\n失败：8 个\n\n失败文件：\n" + failures + u"\n已生成：\n" + root +
                          u"in/z.pdf");
    EXPECT_EQ(test::RunCommand({"qpdf", "--show-npages", in + "z.pdf"}).out, "1\n");

    // Merging: a FIFO named .pdf is skipped by the merger, the rest merged.
    ASSERT_TRUE(test::MakeFifo(in + "p.pdf"));
    test::FifoWatchdog mergeWatchdog({in + "p.pdf"});
    // Each input ends differently: p.pdf is skipped by the merger, a.jpg fails its conversion, and
    // q.pdf brings its 2 pages and 1 bookmark into the result.
    auto merged = Run({root + u"in/p.pdf", root + u"in/a.jpg", Pdf(u"in/q.pdf", 2)}, true);
    EXPECT_FALSE(mergeWatchdog.Fired()) << "the merge blocked on a FIFO";
    EXPECT_EQ(merged.outcome.statusWord, u"合并完成");
    // Counts p.pdf only; a.jpg is reported as a failed conversion instead.
    EXPECT_EQ(merged.outcome.skippedCount, 1);
    EXPECT_EQ(merged.outcome.mergedFile, root + u"in/转换结果_合并.pdf");
    EXPECT_EQ(merged.outcome.outputFolder, root + u"in/");
    EXPECT_NE(merged.done.find(u"共 2 页 / 1 个书签（并入 1 个文件）"), std::u16string::npos) << ToUtf8(merged.done);
    // The body names the skipped input once, plainly; the merger's own line
    // is in the details.
    EXPECT_NE(merged.done.find(u"有 1 个文件无法解析，已跳过：\np.pdf  (无法打开文件（不是普通文件）)\n"),
              std::u16string::npos)
        << ToUtf8(merged.done);
    EXPECT_EQ(merged.done.find(u"[PdfMerger]"), std::u16string::npos);
    EXPECT_NE(merged.outcome.details.find(u"[PdfMerger] 跳过无法解析的文件: " + root + u"in/p.pdf"),
              std::u16string::npos);
    EXPECT_NE(merged.done.find(u"a.jpg  (无法解码图片（不是普通文件）)"), std::u16string::npos);
}

// Inputs that cannot be read say why after their converter's text.
TEST_F(ConversionWorkerTest, UnreadableInputsSayWhy) {
    MakeFolder(u"in");
    const std::string in = NativePath(root + u"in/");
    ASSERT_TRUE(test::MakeSymlink("gone.png", in + "a.png"));
    // The link names itself, so resolving it ends in a loop error, while a.png above points at a
    // name that does not exist.
    ASSERT_TRUE(test::MakeSymlink("b.docx", in + "b.docx"));
    std::vector<std::u16string> files{root + u"in/a.png", root + u"in/b.docx"};
    std::u16string expected = u"a.png  (无法解码图片（无法读取文件：链接指向的文件不存在）)\n"
                              u"b.docx  (Word 导出PDF失败（无法读取文件：符号链接循环）)\n";
    if (::geteuid() != 0) {  // permissions do not bind root
        files.push_back(Write(u"in/c.pptx", "PK"));
        // With mode 0 the owner cannot read the file either. The file and its expected line are
        // added together, so the list and the text stay in step.
        ASSERT_EQ(::chmod(NativePath(files.back()).c_str(), 0), 0);
        expected += u"c.pptx  (PowerPoint 导出PDF失败（无法读取文件：没有读取权限）)\n";
    }
    auto r = Run(files);
    // The failure count follows the list: 2 when run as root, 3 otherwise.
    EXPECT_EQ(r.done, FormatText(u"转换失败\n成功：0 个\n失败：%d 个\n\n失败文件：\n", {files.size()}) + expected);
}

// A cancel request stops the job between files: the results placed before
// it stay, the one in progress and the rest are dropped, and one "已取消"
// summary says how many were finished and which (a merge: how many were
// converted before the stop).
TEST_F(ConversionWorkerTest, CancelKeepsWhatWasFinished) {
    std::u16string a = Write(u"d1/a.png", test::TinyPng());
    std::u16string b = Write(u"d2/b.png", test::TinyPng());
    std::u16string c = Write(u"d2/c.bmp", test::TinyBmp());
    std::u16string zip = Write(u"d2/x.zip", "PK");
    struct Case {
        const char* what;
        bool merge;
        // Leading part of the progress text at which the cancel request comes; with four inputs,
        // "正在转换 (3/" means the third file.
        std::u16string cancelAt;
        std::u16string done;
        std::vector<std::string> d1, d2;
    };
    const std::u16string written = u"\n\n已生成：\n" + root + u"d1/a.pdf\n" + root + u"d2/b.pdf";
    // The inputs run in the order a.png, x.zip, b.png, c.bmp. A cancel at the third file finds
    // a.pdf placed and the zip failed, and drops b.png, so 1 is finished; at the fourth, b.pdf is
    // placed too, so 2 are. A cancel at the merge finds 3 converted, but none of them appears
    // beside its source.
    const Case cases[] = {
        {"before the first file", false, u"正在转换 (1/", u"已取消\n任务已取消。已完成 0 个文件。", {"a.png"},
         {"b.png", "c.bmp", "x.zip"}},
        {"while the third file converts", false, u"正在转换 (3/",
         u"已取消\n任务已取消。已完成 1 个文件。\n\n已生成：\n" + root + u"d1/a.pdf\n\n失败 1 个：\nx.zip  (不支持的文件类型)\n",
         {"a.pdf", "a.png"}, {"b.png", "c.bmp", "x.zip"}},
        {"while the last file converts", false, u"正在转换 (4/",
         u"已取消\n任务已取消。已完成 2 个文件。" + written + u"\n\n失败 1 个：\nx.zip  (不支持的文件类型)\n",
         {"a.pdf", "a.png"}, {"b.pdf", "b.png", "c.bmp", "x.zip"}},
        {"as the merge starts", true, u"正在合并PDF...",
         u"已取消\n任务已取消。已转换 3 个文件，没有生成合并文件。\n\n失败 1 个：\nx.zip  (不支持的文件类型)\n",
         {"a.png"}, {"b.png", "c.bmp", "x.zip"}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        // The cases share their folders. An output left by an earlier case would push the next one
        // to a numbered name and change the listings.
        for (const char16_t* made : {u"d1/a.pdf", u"d2/b.pdf", u"d2/c.pdf", u"d1/转换结果_合并.pdf"})
            RemoveFile(root + made);
        auto r = RunCancelled({a, zip, b, c}, cs.merge, cs.cancelAt);
        EXPECT_EQ(r.done, cs.done);
        EXPECT_TRUE(r.outcome.cancelled);
        EXPECT_EQ(r.outcome.statusWord, u"已取消");
        EXPECT_EQ(Names(u"d1"), cs.d1);
        EXPECT_EQ(Names(u"d2"), cs.d2);
    }
}

TEST_F(ConversionWorkerTest, SessionAndPrivateFolderSpanTheJob) {
    auto r = Run({Pdf(u"in/a.pdf"), Write(u"in/x.zip", "PK")});
    EXPECT_TRUE(r.privateFolder);
    // rfind with position 0 can match only at the start, so this tests for a prefix: the job
    // folder must lie directly under the private temporary path.
    EXPECT_EQ(r.jobFolder.rfind(tmp + u"OrvelQuillet_", 0), 0u) << ToUtf8(r.jobFolder);
    EXPECT_TRUE(r.folderAliveAtSessionEnd) << "the session must end before its folder goes";
}

// TMPDIR is pointed at a folder that does not exist, so no job folder can be made there. Only
// inputs that need converting fail for it; the PDF is not counted. TearDown puts the variable
// back.
TEST_F(ConversionWorkerTest, WithoutAJobFolderConversionsFailOneByOne) {
    ::setenv("TMPDIR", NativePath(root + u"missing/").c_str(), 1);
    std::u16string a = Pdf(u"in/a.pdf");
    // The bytes are no image, yet the expected reason is the missing folder, so that failure must
    // come before any decoding.
    std::u16string png = Write(u"in/p.png", "not looked at");
    auto r = Run({png, a});
    EXPECT_EQ(r.done, u"转换失败\n成功：0 个\n失败：1 个\n\n失败文件：\np.png  (无法创建临时文件夹)\n");
    // The job must not create the missing temporary path by itself.
    EXPECT_EQ(GetEntryType(root + u"missing"), EntryType::None);
    EXPECT_EQ(Names(u"in"), (std::vector<std::string>{"a.pdf", "p.png"}));
}

TEST_F(ConversionWorkerTest, ThreadTakesTheJobAndReportsOnce) {
    auto job = std::make_unique<ConvertJob>();
    job->files = {Pdf(u"in/a.pdf")};
    test::RecordingReporter reporter;
    std::thread thread;
    // A successful start takes the job out of the caller's pointer and leaves it null; a refused
    // start leaves the pointer as it was, so the caller still owns the second job.
    ASSERT_TRUE(StartConversionThread(job, reporter, thread));
    EXPECT_EQ(job, nullptr);
    // A second start while the first thread is held is refused.
    auto second = std::make_unique<ConvertJob>();
    EXPECT_FALSE(StartConversionThread(second, reporter, thread));
    EXPECT_NE(second, nullptr);
    // The id has to be read before join, after which the thread object no longer has one.
    std::thread::id worker = thread.get_id();
    // The worker fills in the reporter, so its fields are read only after the join. By then the
    // temporary folder must be empty as well.
    thread.join();
    EXPECT_EQ(reporter.doneCount, 1);
    EXPECT_EQ(reporter.doneThread, worker);
    EXPECT_EQ(reporter.done, u"转换完成\n全部转换成功，共 0 个文件。");
    EXPECT_TRUE(Names(u"tmp").empty());
}

}  // namespace
}  // namespace quillet
