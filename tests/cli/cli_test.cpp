// Runs the built quillet-cli on files in a scratch folder and checks its exit
// status, its two output streams and the files it leaves.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "job/job_fixtures.h"
#include "odd_files.h"
#include "run_command.h"

// Passed to posix_spawnp, so a child gets the test's environment as it stands at that moment. The
// debug run below depends on this when it calls setenv before Cli.
extern char** environ;

namespace quillet {
namespace {

// An exitCode of -1 means that the program did not start or did not exit normally; a normal exit
// gives 0 to 255.
struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Cli and CliWithReadOnlyFolder both end in CliTogether, which starts the programs, waits for them
// and collects their streams. Tests build inputs under the scratch folder, pass native paths made
// by N, and compare the texts and folder contents exactly. Since every run also checks that tmp is
// empty, a job that leaves temporary files fails whichever test ran it.
class CliTest : public test::ScratchFolder {
protected:
    // Runs quillet-cli with `args` in the scratch folder; both streams go
    // through files so that neither can block the other.
    CliRun Cli(const std::vector<std::string>& args) { return CliTogether({args}).front(); }

    // Runs quillet-cli with `args` where the folder `readOnly` (relative to
    // the scratch folder) is a read-only mount, even for the superuser: in
    // mount and user namespaces of its own (unshare). False when the system
    // gives none.
    bool CliWithReadOnlyFolder(const std::u16string& readOnly, const std::vector<std::string>& args, CliRun& run) {
        // A trial with a command that does nothing, so that a system without namespaces is
        // reported as false and not mistaken for a failure of quillet-cli.
        if (test::RunCommand({"unshare", "-rm", "true"}).exitCode != 0) return false;
        const std::string folder = N(readOnly);
        // In the script $0 is the second "sh" and $1 the folder; shift drops the folder, leaving
        // quillet-cli and its arguments in "$@". The folder is first bound onto itself, so that
        // the read-only remount affects that mount alone. exec makes the program's exit status the
        // one that is waited for. The mount vanishes with its namespace.
        run = CliTogether({args}, {"unshare", "-rm", "sh", "-c",
                                   "mount --bind \"$1\" \"$1\" && mount -o remount,ro,bind \"$1\" \"$1\" && "
                                   "shift && exec \"$@\"",
                                   "sh", folder})
                  .front();
        return true;
    }

    // Runs several quillet-cli at the same time and waits for all of them;
    // `wrapper` (a program found on PATH, and its arguments) runs each.
    std::vector<CliRun> CliTogether(const std::vector<std::vector<std::string>>& runs,
                                    const std::vector<std::string>& wrapper = {}) {
        std::string binary = std::string(QUILLET_BINARY_DIR) + "/src/cli/quillet-cli";
        std::vector<pid_t> pids;
        for (std::size_t k = 0; k < runs.size(); ++k) {
            // The run's index is part of both names, so programs running together do not write
            // into each other's files.
            std::string outFile = StreamFile(k, "out"), errFile = StreamFile(k, "err");
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            // File actions run in the order they were added. Starting in the scratch folder is
            // what lets a test pass relative paths such as in/a.jpg.
            posix_spawn_file_actions_addchdir_np(&actions, NativePath(root).c_str());
            // argv points into the strings of this copy, so it must be complete before the
            // pointers are taken and stay unchanged until the spawn.
            std::vector<std::string> copy = wrapper;
            copy.push_back(binary);
            copy.insert(copy.end(), runs[k].begin(), runs[k].end());
            std::vector<char*> argv;
            for (std::string& a : copy) argv.push_back(a.data());
            // The argument array must end with a null pointer.
            argv.push_back(nullptr);
            pid_t pid = -1;
            // The p variant searches PATH, which a wrapper such as unshare needs; the binary's own
            // path contains slashes and is used as it is. A failed start is stored as -1, so that
            // pids and runs keep matching indexes.
            if (::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
            posix_spawn_file_actions_destroy(&actions);
            pids.push_back(pid);
        }
        std::vector<CliRun> results(runs.size());
        // Waiting begins only after the first loop has started every program, which is what makes
        // them overlap. One that did not start keeps the default result.
        for (std::size_t k = 0; k < runs.size(); ++k) {
            if (pids[k] < 0) continue;
            int status = 0;
            // A run that hangs is killed after a generous while and fails the test.
            for (int waited = 0; ::waitpid(pids[k], &status, WNOHANG) == 0; ++waited) {
                // Polls come 50 ms apart, so 120 * 20 = 2400 of them make about two minutes. The
                // equality sends the kill once, and the loop goes on until waitpid has reaped the
                // process.
                if (waited == 120 * 20) {
                    ADD_FAILURE() << "quillet-cli hung";
                    ::kill(pids[k], SIGKILL);
                }
                ::usleep(50 * 1000);
            }
            // A program ended by a signal has no exit status of its own and reports -1.
            results[k].exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            ReadWholeFile(PathFromNative(StreamFile(k, "out")), results[k].out);
            ReadWholeFile(PathFromNative(StreamFile(k, "err")), results[k].err);
            RemoveFile(PathFromNative(StreamFile(k, "out")));
            RemoveFile(PathFromNative(StreamFile(k, "err")));
        }
        // Checked after the last program has ended, because one still running may rightly have
        // files there.
        EXPECT_TRUE(Names(u"tmp").empty()) << "the job left something in the temporary folder";
        return results;
    }
    // root ends with a separator, so run 0 with "out" gives the file .stdout0 directly in the
    // scratch folder, outside the subfolders whose contents the tests list.
    std::string StreamFile(std::size_t run, const char* stream) {
        return NativePath(root) + ".std" + stream + std::to_string(run);
    }
    // Joins without adding a separator, so `relative` must not begin with one.
    std::string N(const std::u16string& relative) { return NativePath(root + relative); }
    // -1 matches no expected page count. qpdf also exits with a nonzero status for mere warnings,
    // so a merged file it complains about fails too.
    int Pages(const std::string& native) {
        auto r = test::RunCommand({"qpdf", "--show-npages", native});
        return r.exitCode == 0 ? std::stoi(r.out) : -1;
    }
};

TEST_F(CliTest, MergeIntoTheNamedOutput) {
    Pdf(u"in/a.pdf", 2);
    Pdf(u"in/b.pdf", 1);
    Write(u"out/merged.pdf", "an older file the user chose to replace");
    // b.pdf is named before a.pdf, and the progress lines must keep that order. An explicit output
    // replaces the old file instead of taking a numbered name.
    auto r = Cli({"--merge", "--output", N(u"out/merged.pdf"), N(u"in/b.pdf"), N(u"in/a.pdf")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "合并完成\n已生成：\n" + N(u"out/merged.pdf") + "\n\n共 3 页 / 2 个书签（并入 2 个文件）\n");
    EXPECT_EQ(r.err, "正在转换 (1/2)：b.pdf\n正在转换 (2/2)：a.pdf\n正在合并PDF...\n");
    EXPECT_EQ(Pages(N(u"out/merged.pdf")), 3);
    // Nothing may remain beside the result, neither a numbered copy nor a partly written file.
    EXPECT_EQ(Names(u"out"), (std::vector<std::string>{"merged.pdf"}));
}

TEST_F(CliTest, MergeBesideTheFirstInputKeepsArgumentOrder) {
    Pdf(u"d2/z.pdf", 1);
    Pdf(u"d1/b.pdf", 1);
    Pdf(u"d1/A.pdf", 2);
    Write(u"d1/notes.zip", "PK");  // not taken from a folder
    Write(u"d2/报告_合并.pdf", "mine");
    // z.pdf is named twice but counts once, at its first place, and the folder is expanded where
    // it stands. That leaves z, A and b: three files with 1 + 2 + 1 = 4 pages.
    auto r = Cli({"--merge", "--merge-name", "报告", N(u"d2/z.pdf"), N(u"d1"), N(u"d2/z.pdf")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "正在转换 (1/3)：z.pdf\n正在转换 (2/3)：A.pdf\n正在转换 (3/3)：b.pdf\n正在合并PDF...\n");
    EXPECT_EQ(r.out, "合并完成\n已生成：\n" + N(u"d2/报告_合并(2).pdf") + "\n\n共 4 页 / 3 个书签（并入 3 个文件）\n");
    EXPECT_EQ(Pages(N(u"d2/报告_合并(2).pdf")), 4);
    // The existing file had the wanted name, so the merge took "(2)" and left that file's bytes
    // alone.
    EXPECT_EQ(Read(root + u"d2/报告_合并.pdf"), "mine");
}

TEST_F(CliTest, WithoutMergeEachResultGoesBesideItsSource) {
    Write(u"in/scan.png", test::TinyPng());
    Write(u"in/scan.pdf", "mine");
    Pdf(u"in/c.pdf");
    // c.pdf is a PDF already and nothing is merged, so it yields no output: the summary counts one
    // file, not two.
    auto r = Cli({N(u"in/scan.png"), N(u"in/c.pdf")});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "转换完成\n全部转换成功，共 1 个文件。\n\n已生成：\n" + N(u"in/scan(2).pdf") + "\n");
    EXPECT_EQ(Pages(N(u"in/scan(2).pdf")), 1);
    EXPECT_EQ(Read(root + u"in/scan.pdf"), "mine");
}

// The bookmark titles of a merged file, in order.
std::vector<std::string> BookmarkTitles(const std::string& pdf) {
    const std::string json = test::RunCommand({"qpdf", "--json", "--json-key=outlines", pdf}).out;
    std::vector<std::string> titles;
    const std::string key = "\"title\": \"";
    // A plain text search that ends each title at the next quote, so it suits titles without
    // quotes or escapes. Moving `at` past the key makes the next search start further on.
    for (std::size_t at = json.find(key); at != std::string::npos; at = json.find(key, at)) {
        at += key.size();
        titles.push_back(json.substr(at, json.find('"', at) - at));
    }
    return titles;
}

// A folder of 图1 … 图12, scan9, scan10 and Scan11 merges in natural order,
// and the names on the command line keep their own order.
TEST_F(CliTest, AFolderMergesInNaturalOrderAndArgumentsKeepTheirs) {
    // Comparing character by character would put Scan11 before scan9 and 图10 before 图2; natural
    // order ignores the case here and compares the numbers by value.
    std::vector<std::string> natural = {"scan9", "scan10", "Scan11"};
    for (int i = 1; i <= 12; ++i) natural.push_back("图" + std::to_string(i));
    // Created from 12 down to 1, so that the order of creation cannot pass for the sorted one.
    for (int i = 12; i >= 1; --i) Pdf(u"in/图" + FromUtf8(std::to_string(i)) + u".pdf");
    for (const char16_t* name : {u"in/Scan11.pdf", u"in/scan10.pdf", u"in/scan9.pdf"}) Pdf(name);
    auto r = Cli({"--merge", "--merge-name", "全部", N(u"in")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(BookmarkTitles(N(u"in/全部_合并.pdf")), natural);
    std::string progress;
    for (std::size_t i = 0; i < natural.size(); ++i)
        progress += "正在转换 (" + std::to_string(i + 1) + "/15)：" + natural[i] + ".pdf\n";
    EXPECT_EQ(r.err, progress + "正在合并PDF...\n");

    // Deliberately neither sorted nor reversed, so a sort of the arguments would show.
    const std::vector<std::string> given = {"图10", "scan9", "图2", "Scan11", "图1"};
    std::vector<std::string> args = {"--merge", "--merge-name", "所选"};
    for (const std::string& name : given) args.push_back(N(u"in/" + FromUtf8(name) + u".pdf"));
    r = Cli(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(BookmarkTitles(N(u"in/所选_合并.pdf")), given);
}

// --output-dir takes every result, and the merged file, when the sources'
// folder is read-only; without it the summary says where the way out is.
TEST_F(CliTest, OutputDirTakesTheResultsOfAReadOnlySourceFolder) {
    Write(u"in/图1.png", test::TinyPng());
    Write(u"in/图2.png", test::TinyPng());
    Pdf(u"in/c.pdf", 2);
    // The folder must exist beforehand, since the program refuses an output folder it cannot find.
    ASSERT_TRUE(MakeFolder(u"out"));
    CliRun r;
    if (!CliWithReadOnlyFolder(u"in", {N(u"in/图1.png"), N(u"in/图2.png")}, r))
        GTEST_SKIP() << "no mount namespace for a read-only folder (unshare -rm)";
    // Without merging, failed files give exit status 1 even when none succeeded; the merge below
    // that cannot write its result gives 2.
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.out, "转换失败\n成功：0 个\n失败：2 个\n\n失败文件：\n图1.png  (写出失败（目标位置只读）)\n"
                     "图2.png  (写出失败（目标位置只读）)\n\n源文件所在的文件夹不可写：\n" + N(u"in") +
                         "/\n请选择一个输出文件夹（窗口中的“输出位置”，命令行的 --output-dir）。\n");
    CliWithReadOnlyFolder(u"in", {"--merge", N(u"in")}, r);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.out.find("写出合并结果失败（错误码 3）"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("源文件所在的文件夹不可写：\n" + N(u"in") + "/\n请选择一个输出文件夹"), std::string::npos) << r.out;

    // Only `in` is mounted read-only, so the same inputs now succeed with results in `out`.
    CliWithReadOnlyFolder(u"in", {"--output-dir", N(u"out"), N(u"in/图1.png"), N(u"in/图2.png")}, r);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "转换完成\n全部转换成功，共 2 个文件。\n\n已生成：\n" + N(u"out/图1.pdf") + "\n" + N(u"out/图2.pdf") + "\n");
    CliWithReadOnlyFolder(u"in", {"--merge", "--output-dir", N(u"out"), N(u"in")}, r);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // Two one-page images and the two pages of c.pdf make 4.
    EXPECT_EQ(Pages(N(u"out/转换结果_合并.pdf")), 4);
    EXPECT_EQ(Names(u"in"), (std::vector<std::string>{"c.pdf", "图1.png", "图2.png"}));
    EXPECT_EQ(Names(u"out"), (std::vector<std::string>{"图1.pdf", "图2.pdf", "转换结果_合并.pdf"}));

    // The merged file there is an earlier result: adding the folder again
    // does not take it in.
    r = Cli({"--merge", "--merge-name", "again", N(u"out")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(BookmarkTitles(N(u"out/again_合并.pdf")), (std::vector<std::string>{"图1", "图2"}));
}

TEST_F(CliTest, FailedAndSkippedInputsExitWithOne) {
    Pdf(u"in/a.pdf");
    Write(u"in/bad.pdf", "not a PDF\n");
    Write(u"in/x.zip", "PK");
    // One usable input is enough to produce the merged file, but the skipped one turns the exit
    // status into 1.
    auto skipped = Cli({"--merge", N(u"in/a.pdf"), N(u"in/bad.pdf")});
    EXPECT_EQ(skipped.exitCode, 1);
    // The window's body, word for word; the merge log's own lines only
    // when the reader's debug lines are switched on.
    const std::string body = "合并完成\n已生成：\n" + N(u"in/转换结果_合并.pdf") +
                             "\n\n共 1 页 / 1 个书签（并入 1 个文件）\n\n有 1 个文件无法解析，已跳过：\nbad.pdf  (不是PDF文件)\n";
    EXPECT_EQ(skipped.out, body);
    ::setenv("ORVEL_PDFDBG", "1", 1);
    // The child inherits the variable set just before. Another merge name keeps this result apart
    // from the first one.
    auto debugged = Cli({"--merge", "--merge-name", "调试", N(u"in/a.pdf"), N(u"in/bad.pdf")});
    ::unsetenv("ORVEL_PDFDBG");
    const std::size_t details = debugged.out.find("\n\n详细信息：\n[dbg] ");
    EXPECT_NE(details, std::string::npos) << debugged.out;
    // The search starts at the details heading, so the log line must stand below it and not in the
    // body.
    EXPECT_NE(debugged.out.find("[PdfMerger] 跳过无法解析的文件: " + N(u"in/bad.pdf"), details), std::string::npos);

    // a.pdf needs no conversion and counts neither as a success nor as a failure, hence 0 and 1
    // for two inputs.
    auto failed = Cli({N(u"in/x.zip"), N(u"in/a.pdf")});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.out, "转换失败\n成功：0 个\n失败：1 个\n\n失败文件：\nx.zip  (不支持的文件类型)\n");

    // With no page left to merge there is no result at all, and the status is 2 instead of 1.
    auto nothing = Cli({"--merge", N(u"in/bad.pdf")});
    EXPECT_EQ(nothing.exitCode, 2);
    // rfind with position 0 can match only at the start, so this tests how the text begins.
    EXPECT_EQ(nothing.out.rfind("合并失败\n没有可合并的页面（源文件均无法解析）。", 0), 0u) << nothing.out;
}

TEST_F(CliTest, BadArgumentsExitWithTwoAndTouchNothing) {
    Pdf(u"in/a.pdf");
    const std::string a = N(u"in/a.pdf");
    // `complaint` is a piece of text that standard error must contain; the usage is expected after
    // any of these mistakes.
    struct Case {
        std::vector<std::string> args;
        std::string complaint;
    };
    const Case cases[] = {
        {{"--bogus", a}, "未知选项：--bogus"},
        {{"--merge", a, "--merge-name"}, "--merge-name"},
        {{"--merge"}, "PATH"},
        {{}, "PATH"},
        {{"--output", N(u"in/m.pdf"), a}, "--merge"},
        {{"--merge", "--output", "", a}, "--output"},
        {{"--merge", a, N(u"in/missing.pdf")}, N(u"in/missing.pdf")},
        {{"--page-size", "a3", a}, "--page-size 的取值只能是 original、a4 或 letter。"},
        {{a, "--page-size"}, "--page-size"},
        {{"--odd-start", a}, "--odd-start 只能与 --merge 一起使用。"},
        {{"--output-dir", N(u"in/nowhere"), a}, "找不到输出文件夹：" + N(u"in/nowhere")},
        {{"--output-dir", N(u"in/a.pdf"), a}, "找不到输出文件夹："},
        {{"--output-dir", "", a}, "--output-dir"},
    };
    for (const Case& c : cases) {
        auto r = Cli(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.complaint;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.complaint), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("用法：quillet-cli [--merge] [--merge-name NAME] [--output FILE] [--output-dir DIR]"),
                  std::string::npos);
        // Most cases also name the valid a.pdf, so an unchanged folder shows that no work began
        // before the arguments were checked.
        EXPECT_EQ(Names(u"in"), (std::vector<std::string>{"a.pdf"}));
    }
    auto help = Cli({"--help"});
    // Help that was asked for goes to standard output with status 0, unlike the usage printed
    // after a mistake.
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("用法：quillet-cli", 0), 0u);
    EXPECT_NE(help.out.find("  --                 其后的参数都当作 PATH（用于以“-”开头的文件名）\n"), std::string::npos);
    for (const char* option : {"--version", "-V"}) {
        auto version = Cli({option});
        EXPECT_EQ(version.exitCode, 0);
        EXPECT_EQ(version.out, "quillet-cli " QUILLET_VERSION "\n");
        EXPECT_EQ(version.err, "");
    }
}

TEST_F(CliTest, AFifoInAScannedFolderFailsAndTheRestIsPublished) {
    Write(u"in/a.png", test::TinyPng());
    ASSERT_TRUE(test::MakeFifo(N(u"in/b.jpg")));
    Write(u"in/c.bmp", test::TinyBmp());
    // Opening a FIFO for reading normally waits for a writer, and none exists here. The watchdog
    // is in place before the run so that a blocked job is noticed.
    test::FifoWatchdog watchdog({N(u"in/b.jpg")});
    auto r = Cli({N(u"in")});
    EXPECT_FALSE(watchdog.Fired()) << "the job blocked on a FIFO";
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "部分转换失败\n成功：2 个\n失败：1 个\n\n失败文件：\nb.jpg  (无法解码图片（不是普通文件）)\n\n已生成：\n" +
                         N(u"in/a.pdf") + "\n" + N(u"in/c.pdf") + "\n");
    // The two images have their results beside them, and the FIFO is still there without one.
    EXPECT_EQ(Names(u"in"), (std::vector<std::string>{"a.pdf", "a.png", "b.jpg", "c.bmp", "c.pdf"}));
}

// --output naming one of the inputs, whatever its kind and however spelled,
// is refused before anything is done, and the input stays as it was.
TEST_F(CliTest, AnOutputThatIsAnInputIsRefused) {
    Write(u"in/a.jpg", "JPEG bytes that are not looked at");
    Write(u"in/b.txt", "text");
    Write(u"in/c.docx", "PK");
    Pdf(u"in/d.pdf", 2);
    const std::string refused =
        "合并失败\n写出合并结果失败（错误码 3），请检查目标目录是否可写。（输出文件就是输入文件之一）\n";
    for (const char* name : {"a.jpg", "b.txt", "c.docx", "d.pdf"}) {
        const std::string input = N(u"in/") + name;
        const std::string before = Read(PathFromNative(input));
        // symlink fails when the name already exists, so the link of the previous round has to go
        // first.
        RemoveFile(root + u"link");
        ASSERT_EQ(::symlink(input.c_str(), N(u"link").c_str()), 0);
        // The relative spellings work because the program starts in the scratch folder. The
        // symbolic link shows that the file itself is compared, not just the path's text.
        for (const std::string& spelling : {std::string("in/") + name, input, std::string("./in/") + name,
                                            std::string("link")}) {
            SCOPED_TRACE(spelling);
            // For the first three names the output matches the second input, not the first, so
            // each input has to be compared.
            auto r = Cli({"--merge", "--output", spelling, N(u"in/d.pdf"), input});
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_EQ(r.out, refused);
            EXPECT_EQ(r.err, "");  // refused before the first file
            EXPECT_EQ(Read(PathFromNative(input)), before);
        }
    }
    EXPECT_EQ(Names(u"in"), (std::vector<std::string>{"a.jpg", "b.txt", "c.docx", "d.pdf"}));
}

// Merges that run at the same time into one folder each get a name of their
// own: none replaces another.
TEST_F(CliTest, ConcurrentMergesIntoOneFolderKeepEveryResult) {
    Pdf(u"in/a.pdf", 1);
    Pdf(u"in/b.pdf", 2);
    std::vector<std::vector<std::string>> runs(4, {"--merge", N(u"in/a.pdf"), N(u"in/b.pdf")});
    std::vector<CliRun> results = CliTogether(runs);
    std::vector<std::string> made;
    for (const CliRun& r : results) {
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // Keeps the part before the first blank line, which is the heading and the path of the
        // result.
        made.push_back(r.out.substr(0, r.out.find("\n\n")));
    }
    // Which run gets which name is a matter of timing, so the results are compared as a sorted
    // set. "(" sorts before ".", which puts the unnumbered name last.
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{"合并完成\n已生成：\n" + N(u"in/转换结果_合并(2).pdf"),
                                              "合并完成\n已生成：\n" + N(u"in/转换结果_合并(3).pdf"),
                                              "合并完成\n已生成：\n" + N(u"in/转换结果_合并(4).pdf"),
                                              "合并完成\n已生成：\n" + N(u"in/转换结果_合并.pdf")}));
    for (const char* name : {"转换结果_合并.pdf", "转换结果_合并(2).pdf", "转换结果_合并(3).pdf", "转换结果_合并(4).pdf"})
        EXPECT_EQ(Pages(N(u"in/") + name), 3) << name;
    // Two inputs and four results.
    EXPECT_EQ(Names(u"in").size(), 6u);
}

TEST_F(CliTest, AReplacedOutputKeepsItsMode) {
    Pdf(u"in/a.pdf", 1);
    Write(u"out/private.pdf", "old");
    ASSERT_EQ(::chmod(N(u"out/private.pdf").c_str(), 0600), 0);
    auto r = Cli({"--merge", "--output", N(u"out/private.pdf"), N(u"in/a.pdf")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    struct stat st;
    ASSERT_EQ(::stat(N(u"out/private.pdf").c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions, which must still be those of
    // the replaced file.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(Pages(N(u"out/private.pdf")), 1);
}

// A source name at the file system's limit still gets a numbered free name:
// its stem loses whole characters until the name fits.
TEST_F(CliTest, ALongNameConvertedTwiceGivesTwoFiles) {
    std::u16string stem(83, u'长');  // 249 bytes: with ".png" 253, with "(2).pdf" 256
    Write(u"in/" + stem + u".png", test::TinyPng());
    // The first run takes the plain name, 249 + 4 = 253 bytes; the second finds it in use and
    // needs the numbered one.
    for (int run = 0; run < 2; ++run) {
        auto r = Cli({N(u"in/" + stem + u".png")});
        EXPECT_EQ(r.exitCode, 0) << r.out;
    }
    EXPECT_EQ(Pages(N(u"in/" + stem + u".pdf")), 1);
    // One character fewer leaves 82 * 3 = 246 bytes, and with "(2).pdf" 253, which fits a limit of
    // 255.
    EXPECT_EQ(Pages(N(u"in/" + stem.substr(1) + u"(2).pdf")), 1);
    EXPECT_EQ(Names(u"in").size(), 3u);
}

// A 4 x 4 uncompressed RGB TIFF whose strip is cut short after `keep` bytes.
std::string TruncatedTiff(std::size_t keep) {
    // Low byte first, as the "II" at the start of the file declares; u32 builds on it with the low
    // half first.
    auto u16 = [](std::string& out, unsigned v) { out += char(v & 0xFF), out += char(v >> 8); };
    auto u32 = [&](std::string& out, unsigned v) { u16(out, v & 0xFFFF), u16(out, v >> 16); };
    const unsigned entries[][4] = {{256, 3, 1, 4}, {257, 3, 1, 4}, {258, 3, 1, 8},  {259, 3, 1, 1},
                                   {262, 3, 1, 2}, {273, 4, 1, 0}, {277, 3, 1, 3}, {278, 3, 1, 4},
                                   {279, 4, 1, 48}, {0xFFFF, 3, 1, 1}};
    const unsigned count = sizeof entries / sizeof entries[0];
    std::string tiff = "II*";
    // Added separately, because a zero byte inside the literal would end the string there.
    tiff += '\0';
    u32(tiff, 8);
    u16(tiff, count);
    // The strip follows the directory directly: 8 + 2 + 12 * 10 + 4 = 134. The count is taken from
    // the table, so adding an entry moves the offset along.
    const unsigned stripOffset = 8 + 2 + 12 * count + 4;
    for (const auto& e : entries) {
        u16(tiff, e[0]), u16(tiff, e[1]), u32(tiff, e[2]);
        // The table holds 0 for entry 273, whose real value depends on the table's own length.
        // Each entry takes 2 + 2 + 4 + 4 = 12 bytes.
        u32(tiff, e[0] == 273 ? stripOffset : e[3]);
    }
    // A next-directory offset of 0 marks this directory as the last.
    u32(tiff, 0);
    // The full strip is 4 * 4 * 3 = 48 bytes, and the directory goes on promising 48 however few
    // are kept. A `keep` of 48 or more gives the whole strip.
    tiff += std::string(48, '\x7f').substr(0, keep);
    return tiff;
}

// Damaged images fail in the converter's own words; libpng's and libtiff's
// messages stay off the terminal.
TEST_F(CliTest, CodecMessagesStayOffStandardError) {
    std::string png = test::TinyPng();
    // Only the end is cut off, so the file still starts like a PNG and the decoder gets to work on
    // it.
    Write(u"in/a.png", png.substr(0, png.size() - 30));
    Write(u"in/b.tif", TruncatedTiff(10));
    auto r = Cli({N(u"in/a.png"), N(u"in/b.tif")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "转换失败\n成功：0 个\n失败：2 个\n\n失败文件：\na.png  (无法解码图片)\nb.tif  (无法解码图片)\n");
    // An exact comparison: a single line from a codec library would fail it.
    EXPECT_EQ(r.err, "正在转换 (1/2)：a.png\n正在转换 (2/2)：b.tif\n");
}

TEST_F(CliTest, FileNamesThatAreNotUtf8Survive) {
    Pdf(u"in/a.pdf");
    // The bytes FF and FE occur in no valid UTF-8 text, so the name survives only if it is carried
    // through without loss.
    std::string odd = N(u"in/") + "\xff\xfe.pdf";
    ASSERT_TRUE(WriteNewFile(PathFromNative(odd), test::MinimalPdf(1)));
    // The merge name has such a byte too, and must reach the output's file name unchanged. After
    // "--" the odd name is taken as a path.
    auto r = Cli({"--merge", "--merge-name", "\xfe", N(u"in/a.pdf"), "--", odd});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("正在转换 (2/2)：\xff\xfe.pdf\n"), std::string::npos);
    EXPECT_EQ(Pages(N(u"in/") + "\xfe_合并.pdf"), 2);
}

}  // namespace
}  // namespace quillet
