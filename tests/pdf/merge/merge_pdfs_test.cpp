/*
 * Drives the PDF merger with small documents written to a private temporary folder, then checks
 * the status, counts, log lines and bytes that come out. Most tests go through MergePdfs, the
 * whole path from input files to published output. One test calls the stages by hand,
 * BuildMergeUnit, then CombineUnit, then WriteMergedFile, so that an input can be changed between
 * two of them. Expected object numbers follow from one layout: catalog 1, page tree 2, then
 * content and page for each page in input order, then the outline root and its items. The qpdf
 * program gives a second opinion on finished files.
 */
#include "pdf/merge/merge_pdfs.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "pdf/merge/combine_stage.h"
#include "pdf/merge/input_stage.h"
#include "pdf/merge/merged_file.h"
#include "pdf/merge/pdf_merger.h"
#include "pdf/reader/merge_log.h"
#include "platform/files.h"
#include "platform/output_file.h"
#include "platform/utf.h"
#include "run_command.h"
#include "test_pdf.h"

namespace quillet {
namespace {

using test::ObjectBody;
using test::SimplePdf;

// Gives each test a folder of its own, so that the file counts taken with ListFolder see nothing
// but what the test and the merger put there. Paths are built by plain concatenation, so the
// folder string has to end in a separator.
class MergePdfsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakePrivateFolder(TempFolderPath(), u"quillet-merge-test-");
        // A fatal failure here keeps gtest from running the test body, which with an empty folder
        // would write its files under bare names in the working directory.
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override { RemoveTree(folder); }

    std::u16string Write(const std::u16string& name, const std::string& bytes) {
        std::u16string path = folder + name;
        // EXPECT rather than ASSERT, because the fatal form returns without a value and cannot be
        // used in a function that returns a path.
        EXPECT_TRUE(WriteFileReplacing(path, bytes));
        return path;
    }
    std::string Read(const std::u16string& path) {
        std::string bytes;
        ReadWholeFile(path, bytes);
        return bytes;
    }

    std::u16string folder;
};

// Builds an expected log line under the same bound of 2047 units that LongLogLinesAreCut pins for
// the merger, so a line with a long temporary path is cut alike on both sides.
std::u16string Line(const char16_t* format, std::initializer_list<FormatArg> args) {
    return FormatBounded(2047, format, args);
}

// qpdf's verdict on a file: its structure is sound and it has `pages` pages.
void ExpectSoundPdf(const std::u16string& path, int pages) {
    std::string native = NativePath(path);
    test::CommandResult check = test::RunCommand({"qpdf", "--check", native});
    // qpdf exits with 3 when it has only warnings, so asking for 0 rules out files that it could
    // merely repair or read with complaints.
    EXPECT_EQ(check.exitCode, 0) << check.out;
    test::CommandResult count = test::RunCommand({"qpdf", "--show-npages", native});
    EXPECT_EQ(count.out, std::to_string(pages) + "\n");
}

TEST_F(MergePdfsTest, WorkedExampleIsWrittenByteForByte) {
    std::u16string input = Write(u"ab.pdf", test::BuildTestPdf({
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {3, "<< /Type /Page /MediaBox [0 0 612 792] /Contents 4 0 R /Parent 2 0 R >>"},
        {4, "<< /Length 5 0 R >>\nstream\nBT ET\nendstream"},
        {5, "5"},
    }));
    std::u16string output = folder + u"out.pdf";
    MergeResult result;
    ASSERT_EQ(MergePdfs({input}, {}, output, result), MergeStatus::Ok);
    EXPECT_EQ(result.pageCount, 1);
    EXPECT_EQ(result.bookmarkCount, 1);
    EXPECT_EQ(result.mergedFiles, std::vector<std::u16string>{input});
    EXPECT_TRUE(result.log.empty());
    // The input's catalog and page tree are not carried over; new ones take numbers 1 and 2. A
    // page's content is numbered before the page, giving 3 and 4, and the indirect length 5 0 R
    // becomes the plain number 5. The title is UTF-16BE after its byte order mark, "ab" from the
    // file name. The header takes 9 + 6 bytes, so object 1 starts at 15; it is 87 bytes long, so
    // object 2 starts at 102. Any change in spacing shifts the offsets after it and the startxref
    // value.
    std::string expected =
        "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"
        "1 0 obj\n<</Type /Catalog /Pages 2 0 R /Outlines 5 0 R /PageMode /UseOutlines >>\nendobj\n"
        "2 0 obj\n<</Type /Pages /Kids [4 0 R] /Count 1 >>\nendobj\n"
        "3 0 obj\n<</Length 5 >>\nstream\nBT ET\nendstream\nendobj\n"
        "4 0 obj\n<</Type /Page /MediaBox [0 0 612 792] /Contents 3 0 R /Parent 2 0 R >>\nendobj\n"
        "5 0 obj\n<</Type /Outlines /First 6 0 R /Last 6 0 R /Count 1 >>\nendobj\n"
        "6 0 obj\n<</Title <FEFF00610062> /Parent 5 0 R /Dest [4 0 R /Fit] >>\nendobj\n"
        "xref\n0 7\n0000000000 65535 f \n0000000015 00000 n \n0000000102 00000 n \n0000000158 00000 n \n"
        "0000000211 00000 n \n0000000297 00000 n \n0000000367 00000 n \n"
        "trailer\n<< /Size 7 /Root 1 0 R >>\nstartxref\n442\n%%EOF\n";
    EXPECT_EQ(Read(output), expected);
    ExpectSoundPdf(output, 1);
}

TEST_F(MergePdfsTest, UnreadableInputIsSkippedAndTheOthersAreLinked) {
    std::u16string a = Write(u"a.pdf", SimplePdf(2, "a"));
    std::u16string b = Write(u"b.pdf", "this is not a PDF file at all");
    std::u16string c = Write(u"c.pdf", SimplePdf(3, "c"));
    std::u16string output = folder + u"合并.pdf";
    MergeResult result;
    // Titles pair with inputs by position in the argument list, not by position among the files
    // that merged. The second title belongs to b and is dropped with it; it must not slide over to
    // c.
    ASSERT_EQ(MergePdfs({a, b, c}, {u"甲", u"乙"}, output, result), MergeStatus::Ok);
    EXPECT_EQ(result.status, MergeStatus::Ok);
    EXPECT_EQ(result.pageCount, 5);
    EXPECT_EQ(result.bookmarkCount, 2);
    EXPECT_EQ(result.mergedFiles, (std::vector<std::u16string>{a, c}));
    EXPECT_EQ(result.log, std::vector<std::u16string>{Line(u"[PdfMerger] 跳过无法解析的文件: %s (%s)\n", {b, u"不是PDF文件"})});

    // Pages: a's content 3, page 4, content 5, page 6; then c's 7..12. Outline root 13.
    std::string file = Read(output);
    // Content objects are odd and pages even here, so the kids step by two. The skipped file uses
    // up no numbers: c starts at 7, right after a's last page 6.
    EXPECT_EQ(ObjectBody(file, 2), "<</Type /Pages /Kids [4 0 R 6 0 R 8 0 R 10 0 R 12 0 R] /Count 5 >>");
    EXPECT_EQ(ObjectBody(file, 13), "<</Type /Outlines /First 14 0 R /Last 15 0 R /Count 2 >>");
    // The first title is given; the third input has none, so its file name serves.
    EXPECT_EQ(ObjectBody(file, 14), "<</Title <FEFF7532> /Parent 13 0 R /Next 15 0 R /Dest [4 0 R /Fit] >>");
    // The neighbours link to each other across the skipped input, and the destination is c's first
    // page, object 8.
    EXPECT_EQ(ObjectBody(file, 15), "<</Title <FEFF0063> /Parent 13 0 R /Prev 14 0 R /Dest [8 0 R /Fit] >>");
    // Object 11 holds the content of c's third page, after the pairs 7 and 8, then 9 and 10; its
    // text shows that page order survives the merge.
    EXPECT_EQ(ObjectBody(file, 11), "<</Length 3 >>\nstream\np3c\nendstream");
    ExpectSoundPdf(output, 5);
}

TEST_F(MergePdfsTest, EmptyTitlesComeFromFileNames) {
    std::u16string a = Write(u"report.final.pdf", SimplePdf(1));
    std::u16string output = folder + u"out.pdf";
    MergeResult result;
    ASSERT_EQ(MergePdfs({a}, {u""}, output, result), MergeStatus::Ok);
    // An empty title counts as no title. The hex spells "report.final": the one 002E in it is the
    // inner dot, and only the last extension is gone.
    EXPECT_EQ(ObjectBody(Read(output), 6),
              "<</Title <FEFF007200650070006F00720074002E00660069006E0061006C> /Parent 5 0 R /Dest [4 0 R /Fit] >>");
}

TEST_F(MergePdfsTest, TheSameFileTwiceSharesNothing) {
    std::u16string a = Write(u"a.pdf", SimplePdf(1));
    std::u16string output = folder + u"out.pdf";
    MergeResult result;
    ASSERT_EQ(MergePdfs({a, a}, {}, output, result), MergeStatus::Ok);
    EXPECT_EQ(result.pageCount, 2);
    EXPECT_EQ(result.bookmarkCount, 2);
    std::string file = Read(output);
    EXPECT_EQ(ObjectBody(file, 2), "<</Type /Pages /Kids [4 0 R 6 0 R] /Count 2 >>");
    EXPECT_EQ(ObjectBody(file, 4), "<</Type /Page /MediaBox [0 0 200 100] /Contents 3 0 R /Parent 2 0 R >>");
    EXPECT_EQ(ObjectBody(file, 6), "<</Type /Page /MediaBox [0 0 200 100] /Contents 5 0 R /Parent 2 0 R >>");
    // Eight objects plus the free entry 0: catalog, page tree, two contents, two pages, the
    // outline root and two items make 1 + 9 - 1 + ... = 9 table entries.
    EXPECT_EQ(test::XrefObjectCount(file), 9);
    ExpectSoundPdf(output, 2);
}

TEST_F(MergePdfsTest, NoUsableInputWritesNothing) {
    std::u16string missing = folder + u"missing.pdf";
    // The header alone gets past the check for a PDF, so this input fails one step later, at the
    // missing startxref, and its reason differs from that of a file without a header.
    std::u16string empty = Write(u"empty.pdf", std::string("%PDF-1.4"));
    std::u16string pageless = Write(u"pageless.pdf", test::BuildTestPdf({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                                                         {2, "<< /Type /Pages /Kids [] >>"}}));
    std::u16string output = folder + u"out.pdf";
    MergeResult result;
    ASSERT_EQ(MergePdfs({missing, empty, pageless}, {}, output, result), MergeStatus::NoPages);
    EXPECT_EQ(result.pageCount, 0);
    EXPECT_TRUE(result.mergedFiles.empty());
    EXPECT_FALSE(PathPresent(output));
    ASSERT_EQ(result.log.size(), 5u);
    EXPECT_EQ(result.log[0], Line(u"[PdfMerger] 跳过无法解析的文件: %s (%s)\n", {missing, u"无法打开文件（无法读取文件：文件不存在）"}));
    EXPECT_EQ(result.log[1], Line(u"[PdfMerger] 跳过无法解析的文件: %s (%s)\n", {empty, u"找不到 startxref"}));
    // A document that opens but has no pages gets a text of its own, without a reason in brackets.
    EXPECT_EQ(result.log[4], Line(u"[PdfMerger] 未找到页面: %s\n", {pageless}));
}

TEST_F(MergePdfsTest, LongLogLinesAreCut) {
    // The name alone is longer than the log limit and longer than common file systems accept, so
    // the input cannot be opened and its path has to be cut in the message.
    std::u16string longPath = folder + std::u16string(3000, u'x') + u".pdf";
    MergeResult result;
    ASSERT_EQ(MergePdfs({longPath}, {}, folder + u"out.pdf", result), MergeStatus::NoPages);
    ASSERT_EQ(result.log.size(), 1u);
    // The length is counted in UTF-16 units, not bytes. The cut falls inside the path, so the
    // fixed start of the message stays whole.
    EXPECT_EQ(result.log[0].size(), 2047u);
    EXPECT_EQ(result.log[0].rfind(u"[PdfMerger] 跳过无法解析的文件: ", 0), 0u);
}

TEST_F(MergePdfsTest, NoInputLeavesAnEmptyLog) {
    MergeResult result;
    // Stale values from an earlier use of the same result; the call must clear them even when it
    // returns at once.
    result.pageCount = 9;
    result.log = {u"old\n"};
    EXPECT_EQ(MergePdfs({}, {}, folder + u"out.pdf", result), MergeStatus::NoInput);
    EXPECT_EQ(result.pageCount, 0);
    // An empty output path gives the same status as an empty input list. This a.pdf was never
    // written, so the empty log also shows that the paths are judged before an input is opened.
    EXPECT_EQ(MergePdfs({folder + u"a.pdf"}, {}, u"", result), MergeStatus::NoInput);
    EXPECT_TRUE(result.log.empty());
}

TEST_F(MergePdfsTest, FailedWritesLeaveNothingBehind) {
    std::u16string a = Write(u"a.pdf", SimplePdf(1));
    MergeResult result;
    std::u16string missingFolder = folder + u"no/such/folder/out.pdf";
    EXPECT_EQ(MergePdfs({a}, {}, missingFolder, result), MergeStatus::WriteFailed);
    // The input was read without trouble, yet the counts go back to zero: a result that failed to
    // be written must not report merged pages.
    EXPECT_EQ(result.pageCount, 0);
    EXPECT_EQ(result.bookmarkCount, 0);
    EXPECT_TRUE(result.mergedFiles.empty());
    EXPECT_FALSE(PathPresent(folder + u"no"));

    // A write that fails at the last step (here the rename onto a folder)
    // leaves no temporary file and changes nothing.
    std::u16string occupied = folder + u"occupied.pdf";
    ASSERT_EQ(::mkdir(NativePath(occupied).c_str(), 0700), 0);
    // A file inside the folder makes it non-empty, so a rename cannot replace it, and the file's
    // content shows later that nothing was disturbed.
    ASSERT_TRUE(WriteFileReplacing(occupied + u"/keep", "kept"));
    EXPECT_EQ(MergePdfs({a}, {}, occupied, result), MergeStatus::WriteFailed);
    EXPECT_EQ(Read(occupied + u"/keep"), "kept");
    // The two entries are a.pdf and the occupied folder; a temporary file left behind would make a
    // third.
    EXPECT_EQ(ListFolder(folder).size(), 2u);
    RemoveTree(occupied);

    // The output may never replace an input.
    std::string before = Read(a);
    EXPECT_EQ(MergePdfs({a}, {}, a, result), MergeStatus::WriteFailed);
    EXPECT_EQ(Read(a), before);
    EXPECT_EQ(ListFolder(folder).size(), 1u);
}

TEST_F(MergePdfsTest, UnwritableFolderKeepsTheExistingFile) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows folders have access lists, not mode bits";
#else
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
#endif
    std::u16string a = Write(u"a.pdf", SimplePdf(1));
    std::u16string locked = folder + u"locked/";
    ASSERT_EQ(::mkdir(NativePath(locked).c_str(), 0700), 0);
    ASSERT_TRUE(WriteFileReplacing(locked + u"out.pdf", "old"));
    // Without write permission on the folder, no entry in it can be created, renamed or removed,
    // although the old file itself stays readable. The old file therefore has to be written before
    // this line.
    ASSERT_EQ(::chmod(NativePath(locked).c_str(), 0500), 0);
    MergeResult result;
    // EXPECT, not ASSERT: a fatal failure would leave the test before the mode is put back, and
    // TearDown could then not empty the folder.
    EXPECT_EQ(MergePdfs({a}, {}, locked + u"out.pdf", result), MergeStatus::WriteFailed);
    ::chmod(NativePath(locked).c_str(), 0700);
    EXPECT_EQ(Read(locked + u"out.pdf"), "old");
    EXPECT_EQ(ListFolder(locked).size(), 1u);
}

TEST_F(MergePdfsTest, ExistingOutputIsReplacedWhole) {
    std::u16string a = Write(u"a.pdf", SimplePdf(1));
    // Far longer than the merged result, so output written over the old bytes without cutting the
    // file would leave a tail of x after the end marker.
    std::u16string output = Write(u"out.pdf", std::string(100000, 'x'));
    MergeResult result;
    ASSERT_EQ(MergePdfs({a}, {}, output, result), MergeStatus::Ok);
    ExpectSoundPdf(output, 1);
    EXPECT_EQ(ListFolder(folder).size(), 2u);
}

TEST_F(MergePdfsTest, EachMergeHasItsOwnLog) {
    std::u16string a = Write(u"a.pdf", SimplePdf(1));
    std::u16string bad = Write(u"bad.pdf", "nothing");
    MergeResult first, second;
    ASSERT_EQ(MergePdfs({bad, a}, {}, folder + u"1.pdf", first), MergeStatus::Ok);
    EXPECT_EQ(first.log.size(), 1u);
    ASSERT_EQ(MergePdfs({a}, {}, folder + u"2.pdf", second), MergeStatus::Ok);
    EXPECT_TRUE(second.log.empty());
}

#ifndef _WIN32
// A file name that is not UTF-8 reaches the file as its own bytes on every
// thread that looks at it.
TEST_F(MergePdfsTest, FileNamesThatAreNotUtf8) {
    std::u16string a = Write(u"a.pdf", SimplePdf(1));
    // These two bytes can never occur in UTF-8, so a path that went through a plain UTF-8
    // conversion on its way to the file system would name another file.
    std::u16string odd = Write(PathFromNative("\xff\xfe.pdf"), SimplePdf(2));
    MergeResult result;
    MergeOptions options;
    options.threads = 2;
    ASSERT_EQ(MergePdfs({a, odd}, {}, folder + u"out.pdf", result, NeverCancelled(), options), MergeStatus::Ok);
    EXPECT_EQ(result.pageCount, 3);
    EXPECT_TRUE(result.log.empty());
}

// Large data stay in their input files until the output is written; with
// more such inputs than the process may keep open, none is lost: later
// ranges are copied ahead, and threads wait instead of opening more.
TEST_F(MergePdfsTest, MoreInputsWithLargeDataThanFilesMayStayOpen) {
    const std::string data(70000, 'd');
    std::vector<std::u16string> inputs;
    for (int i = 0; i < 120; ++i) {
        // The number at the end makes each input's data distinct and varies its length: 70001
        // bytes for input 0, 70003 for input 119. Data copied from the wrong file or range would
        // show.
        const std::string tagged = data + std::to_string(i);
        inputs.push_back(Write(PathFromNative("in" + std::to_string(i) + ".pdf"),
                               test::BuildTestPdf({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                                   {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                                                   {3, "<< /Type /Page /Contents 4 0 R >>"},
                                                   {4, "<< /Length " + std::to_string(tagged.size()) + " >>\nstream\n" +
                                                           tagged + "\nendstream"}})));
    }
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    // Only the soft limit is lowered; the hard limit stays, so the process may raise it back
    // without privileges. 48 is well under the 120 inputs.
    low.rlim_cur = 48;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    MergeResult result;
    MergeOptions options;
    options.threads = 8;
    // The status is kept and judged only after the limit is restored. The limit holds for the
    // whole process, and an early return from the test would leave it low for the tests that
    // follow.
    const MergeStatus status = MergePdfs(inputs, {}, folder + u"out.pdf", result, NeverCancelled(), options);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_EQ(status, MergeStatus::Ok);
    EXPECT_EQ(result.pageCount, 120);
    EXPECT_TRUE(result.log.empty());
    const std::string file = Read(folder + u"out.pdf");
    EXPECT_EQ(ObjectBody(file, 3), "<</Length 70001 >>\nstream\n" + data + "0\nendstream");
    // Input i has its content at 3 + 2 * i, so the last one, i = 119, is object 241.
    EXPECT_EQ(ObjectBody(file, 241), "<</Length 70003 >>\nstream\n" + data + "119\nendstream");
    ExpectSoundPdf(folder + u"out.pdf", 120);
}
#endif

// The value is not read as a number: "1x" turns the switch on, while eight ones are one character
// too many and leave it off. The variable is process-wide, so it is removed again at the end.
TEST(MergeDebugSwitch, OnForOneToSevenCharactersStartingWithOne) {
    const struct {
        const char* value;  // null: unset
        bool on;
    } cases[] = {
        {nullptr, false}, {"", false}, {"0", false}, {"x1", false}, {"11111111", false},
        {"1", true},      {"1x", true}, {"1111111", true},
    };
    for (const auto& c : cases) {
        if (c.value)
            ::setenv("ORVEL_PDFDBG", c.value, 1);
        else
            ::unsetenv("ORVEL_PDFDBG");
        EXPECT_EQ(MergeDebugFromEnvironment(), c.on) << (c.value ? c.value : "unset");
    }
    ::unsetenv("ORVEL_PDFDBG");
}

TEST_F(MergePdfsTest, DebugLinesOnlyWhenAsked) {
    std::u16string a = Write(u"a.pdf", SimplePdf(1));
    MergeResult quiet, debug;
    ASSERT_EQ(MergePdfs({a}, {}, folder + u"1.pdf", quiet), MergeStatus::Ok);
    EXPECT_TRUE(quiet.log.empty());
    MergeOptions options;
    options.debug = true;
    ASSERT_EQ(MergePdfs({a}, {}, folder + u"2.pdf", debug, NeverCancelled(), options), MergeStatus::Ok);
    ASSERT_EQ(debug.log.size(), 2u);
    // Only the start is compared; what follows "cached=" is left open. The next line is compared
    // whole.
    EXPECT_EQ(debug.log[0].rfind(u"[dbg] xref[1] type=1 a=15 b=0 cached=", 0), 0u) << ToUtf8(debug.log[0]);
    EXPECT_EQ(debug.log[1], u"[dbg] rootRef type=7 refNum=1 rootType=6 xrefHas=1\n");
}

TEST_F(MergePdfsTest, DebugLineForARootWithoutXrefEntry) {
    // The root names object 7, which the file does not have, and no catalog leads to the page in
    // object 1. The merge must still find that page, hence Ok and not NoPages.
    std::u16string a = Write(u"a.pdf", test::BuildTestPdf({{1, "<< /Type /Page >>"}}, "/Root 7 0 R"));
    MergeResult result;
    MergeOptions options;
    options.debug = true;
    ASSERT_EQ(MergePdfs({a}, {}, folder + u"out.pdf", result, NeverCancelled(), options), MergeStatus::Ok);
    // At least two, since further lines may follow the two checked here.
    ASSERT_GE(result.log.size(), 2u);
    EXPECT_EQ(result.log[0], u"[dbg] xref 无条目 7\n");
    EXPECT_EQ(result.log[1], u"[dbg] rootRef type=7 refNum=7 rootType=0 xrefHas=0\n");
}

#ifndef _WIN32  // Windows refuses to shorten a file that is open for reading

// `pages` pages over more than a mebibyte, so that the file is mapped: each
// page's content stream holds 100 KB (data the merger copies from the file
// when it writes the output), the table comes last.
std::string LargePdf(int pages) {
    std::vector<test::TestObject> objects{{1, "<< /Type /Catalog /Pages 2 0 R >>"}};
    std::string kids;
    for (int i = 0; i < pages; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
    objects.push_back({2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>"});
    for (int i = 0; i < pages; ++i) {
        // In a content stream % starts a comment, so the filler is never taken for operators; the
        // letter changes from page to page.
        const std::string data = "q Q %" + std::string(100000, 'a' + i % 26);
        objects.push_back({3 + 2 * i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents " +
                                          std::to_string(4 + 2 * i) + " 0 R >>"});
        objects.push_back({4 + 2 * i, "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
                                          "\nendstream"});
    }
    return test::BuildTestPdf(objects);
}

// Sets the file's length in place, so a reader that already has it open sees the change. A size
// beyond the current end lengthens the file with zero bytes, which the "grown" case relies on.
bool Shorten(const std::u16string& path, std::uint64_t size) {
    return ::truncate(NativePath(path).c_str(), static_cast<off_t>(size)) == 0;
}

bool LogHas(const MergeResult& result, const std::u16string& line) {
    return std::find(result.log.begin(), result.log.end(), line) != result.log.end();
}

// An input that another program shortens while the merge reads it, at
// thirty points from nothing to almost all of it: its own unit fails with
// the text that says so, the merge goes on with the others, and nothing
// ends the process (the reads past the new end once did).
TEST_F(MergePdfsTest, AnInputShortenedWhileItIsReadIsSkippedAndTheMergeGoesOn) {
    const std::string large = LargePdf(12);
    ASSERT_GT(large.size(), std::size_t{1} << 20);
    const std::u16string first = Write(u"first.pdf", SimplePdf(1, "first"));
    const std::u16string last = Write(u"last.pdf", SimplePdf(2, "last"));
    const std::u16string output = folder + u"out.pdf";
    for (int k = 0; k < 30; ++k) {
        SCOPED_TRACE(k);
        // Written afresh in each round, because the round before left it cut short.
        const std::u16string victim = Write(u"victim.pdf", large);
        // Multiplied before dividing, so the steps are even: k = 0 keeps nothing, k = 15 half, k =
        // 29 about 97 percent.
        const std::uint64_t kept = large.size() * static_cast<std::uint64_t>(k) / 30;
        MergeOptions options;
        // Cycles through one, two and three threads, so the cut points are met both with and
        // without parallel reading.
        options.threads = 1 + static_cast<std::size_t>(k % 3);
        bool shortened = false;
        // Once the victim's document is open (its table read), before its pages are.
        options.afterOpen = [&](std::size_t index) {
            // The index is the place in the input list, so 1 is the victim. No other index writes
            // the flag, and it is read only once MergePdfs has returned.
            if (index == 1) shortened = Shorten(victim, kept);
        };
        MergeResult result;
        ASSERT_EQ(MergePdfs({first, victim, last}, {}, output, result, NeverCancelled(), options), MergeStatus::Ok);
        // Without this a hook that never ran could go unnoticed, and the round would say nothing
        // about shortened files.
        ASSERT_TRUE(shortened);
        EXPECT_EQ(result.mergedFiles, (std::vector<std::u16string>{first, last}));
        EXPECT_EQ(result.pageCount, 3);
        EXPECT_TRUE(LogHas(result, Line(u"[PdfMerger] 跳过无法解析的文件: %s (%s)\n", {victim, u"文件在转换过程中被修改"})));
        if (k % 10 == 0) ExpectSoundPdf(output, 3);
    }
}

// An input changed once its unit is built: the combine stage skips the
// unit whose data still lie in the file, and a change after the combine
// (while the output is written) is found once it is written, so that the
// merge fails naming the input and publishes nothing.
TEST_F(MergePdfsTest, AnInputChangedAfterItWasReadFailsItsUnitOrTheWrite) {
    const std::string large = LargePdf(12);
    const std::u16string other = Write(u"other.pdf", SimplePdf(1, "other"));
    {
        const std::u16string victim = Write(u"victim.pdf", large);
        MergeUnit unit = BuildMergeUnit(victim, u"", false);
        ASSERT_EQ(unit.outcome, MergeUnit::Outcome::Pages);
        // The case needs a unit that still depends on its file; if the data had been copied to
        // memory, a later change would not matter.
        ASSERT_TRUE(unit.objects.KeepsFileOpen());
        // A first call on the untouched file must leave the unit alone, which ties the failure
        // further down to the shortening.
        FailUnitWhoseSourceChanged(unit);
        EXPECT_EQ(unit.outcome, MergeUnit::Outcome::Pages);
        ASSERT_TRUE(Shorten(victim, large.size() / 2));
        FailUnitWhoseSourceChanged(unit);
        EXPECT_EQ(unit.outcome, MergeUnit::Outcome::Unreadable);
        EXPECT_TRUE(unit.pages.empty());
        EXPECT_EQ(unit.log.Lines(), std::vector<std::u16string>{Line(u"[PdfMerger] 跳过无法解析的文件: %s (%s)\n",
                                                                     {victim, u"文件在转换过程中被修改"})});
    }
    for (bool shortened : {true, false}) {
        SCOPED_TRACE(shortened ? "shortened" : "grown");
        const std::u16string victim = Write(u"victim.pdf", large);
        PdfMerger merger;
        MergeLog log;
        // The unit ends with each pass of the loop, so from here on the merger itself must keep
        // what it needs to copy the data and to notice a change.
        for (const std::u16string& input : {other, victim}) {
            MergeUnit unit = BuildMergeUnit(input, u"", false);
            CombineUnit(merger, unit, log);
        }
        ASSERT_EQ(merger.objects.ChangedInput(), u"");
        // One extra byte leaves the original data where they were, yet the input must still count
        // as changed.
        ASSERT_TRUE(Shorten(victim, shortened ? large.size() / 3 : large.size() + 1));
        OutputFile file(folder);
        WriteMergedFile(merger, file, NeverCancelled());
        EXPECT_EQ(merger.objects.ChangedInput(), victim);
        // Publishing is a step apart from writing, which leaves room to look for changed inputs
        // before the output appears under its name.
        EXPECT_FALSE(file.Published());
    }
}

#endif

// The name starts after the last slash or backslash, whichever comes later and on any platform.
// The last dot in it ends the title unless it is the first character: "a..pdf" gives "a.", while
// ".pdf" stays whole. A dot in a folder name, as in "/docs.d/readme", does not count, and a path
// ending in a separator gives an empty title.
TEST(TitleFromPath, FileNameWithoutItsLastExtension) {
    const struct {
        const char16_t* path;
        const char16_t* title;
    } cases[] = {
        {u"/docs/quarterly.final.pdf", u"quarterly.final"},
        {u"C:\\docs\\报告.pdf", u"报告"},
        {u"mixed/sep\\name.pdf", u"name"},
        {u"plain", u"plain"},
        {u"/docs/.pdf", u".pdf"},
        {u"/docs/", u""},
        {u"/docs.d/readme", u"readme"},
        {u"a..pdf", u"a."},
    };
    for (const auto& c : cases) EXPECT_EQ(TitleFromPath(c.path), c.title) << ToUtf8(c.path);
}

}  // namespace
}  // namespace quillet
