// Real conversions through LibreOffice: every input kind, text encodings, bad
// inputs, a missing or broken installation, and the time limit.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <set>

#include "convert/office_export.h"
#include "office_test_support.h"
#include "platform/files.h"
#include "platform/utf.h"
#include "platform/worker_session.h"

namespace quillet::test {
namespace {

bool Convert(bool word, const std::string& input, const std::string& output, std::u16string& error) {
    return word ? WordToPdf(FromUtf8(input), FromUtf8(output), error)
                : PowerPointToPdf(FromUtf8(input), FromUtf8(output), error);
}

class OfficeConversion : public ::testing::Test {
protected:
    void SetUp() override {
        ::mkdir((dir / "tmp").c_str(), 0700);
        ::mkdir((dir / "in").c_str(), 0700);
        ::mkdir((dir / "job").c_str(), 0700);
    }
    void TearDown() override {
        // Whatever happened, no helper outlives a test and nothing is left in
        // the temporary folder the helpers were given.
        EXPECT_TRUE(ChildProcesses().empty());
        EXPECT_TRUE(FolderEntries(dir / "tmp").empty());
    }

    std::string Input(const std::string& name, const std::string& bytes) {
        WriteBytes(dir / ("in/" + name), bytes);
        return dir / ("in/" + name);
    }

    TempDir dir;
    ScopedEnv tmpdir{"TMPDIR", dir / "tmp"};
    ScopedEnv timeout{"QUILLET_OFFICE_TIMEOUT", std::nullopt};
    ScopedEnv programDir{"QUILLET_OFFICE_PROGRAM_DIR", std::nullopt};
};

TEST_F(OfficeConversion, EveryKindConvertsThroughOneHelperPerJob) {
    struct Case {
        const char* file;
        bool word;
        const char* text;
        int pages;
        bool chinese;
    };
    const Case cases[] = {
        {"hello.docx", true, "Hello Quillet", 1, true},
        {"hello.doc", true, "Hello Quillet", 1, true},
        {"hello.rtf", true, "Hello Quillet", 1, true},
        {"deck.pptx", false, "Quillet slide one", 2, true},
        {"deck.ppt", false, "Slide two", 2, false},
    };
    std::string in = dir / "in/";
    for (const Case& c : cases) {
        std::string name = c.file;
        if (name == "deck.ppt") Gunzip(Fixture("deck.ppt.gz"), in + name);
        else WriteBytes(in + name, ReadBytes(Fixture(name)));
    }
    std::string job = dir / "job/";
    std::set<pid_t> helpers;
    {
        WorkerSession session(FromUtf8(job));
        int i = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.file);
            std::string output = job + "000" + std::to_string(++i) + ".pdf";
            std::u16string error = u"unchanged";
            ASSERT_TRUE(Convert(c.word, in + c.file, output, error));
            EXPECT_EQ(error, u"unchanged");
            EXPECT_EQ(ReadBytes(output).substr(0, 5), "%PDF-");
            std::string text = PdfText(output);
            EXPECT_NE(text.find(c.text), std::string::npos) << text;
            EXPECT_EQ(PdfPages(output), c.pages);
            if (c.chinese) {
                EXPECT_NE(text.find(c.word ? "你好世界" : "幻灯片"), std::string::npos) << text;
                EXPECT_TRUE(HasCjkFont(output));
            }
            for (pid_t pid : ChildProcesses()) helpers.insert(pid);
        }
    }
    EXPECT_EQ(helpers.size(), 1u);
    // The helper's profile, temporary files and working copies went with it;
    // nothing (no lock file either) was put beside the inputs.
    EXPECT_EQ(FolderEntries(job).size(), std::size(cases));
    EXPECT_EQ(FolderEntries(in).size(), std::size(cases));
}

TEST_F(OfficeConversion, TextFilesAreReadInTheirRealEncoding) {
    const std::string gbk = "\xc4\xe3\xba\xc3\xca\xc0\xbd\xe7\xa3\xac\xd5\xe2\xca\xc7\xd6\xd0\xce\xc4\xb2\xe2\xca\xd4\xa1\xa3";
    const std::string utf8 = "你好世界，这是中文测试。";
    std::string utf16le = "\xff\xfe", utf16be = "\xfe\xff";
    for (char16_t u : FromUtf8(utf8)) {
        utf16le += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
        utf16be += {static_cast<char>(u >> 8), static_cast<char>(u & 0xFF)};
    }
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    // LibreOffice's own guess garbles short GBK texts such as the first one.
    const Case cases[] = {
        {"short-gbk.txt", "\xd6\xd0\xce\xc4\xb2\xe2\xca\xd4", "中文测试"},
        {"gbk.txt", gbk, utf8},
        {"utf8.txt", utf8, utf8},
        {"bom.txt", "\xEF\xBB\xBF" + utf8, utf8},
        {"le.txt", utf16le, utf8},
        {"be.txt", utf16be, utf8},
    };
    std::string job = dir / "job/";
    WorkerSession session(FromUtf8(job));
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string output = job + std::to_string(++i) + ".pdf";
        std::u16string error;
        ASSERT_TRUE(WordToPdf(FromUtf8(Input(c.name, c.bytes)), FromUtf8(output), error));
        EXPECT_NE(PdfText(output).find(c.text), std::string::npos) << PdfText(output);
        EXPECT_TRUE(HasCjkFont(output));
    }
}

TEST_F(OfficeConversion, DamagedAndMislabelledFilesFail) {
    std::string random(3000, '\0');
    std::mt19937 rng(7);
    for (char& c : random) c = static_cast<char>(rng());
    std::string docx = ReadBytes(Fixture("hello.docx"));
    std::string pptx = ReadBytes(Fixture("deck.pptx"));
    struct Case {
        const char* name;
        std::string bytes;
        bool word;
    };
    const Case cases[] = {
        {"random.docx", random, true},
        {"random.doc", random, true},
        {"random.pptx", random, false},
        {"empty.docx", "", true},
        {"empty.ppt", "", false},
        {"plain.docx", "just some words", true},
        {"rtf.doc", ReadBytes(Fixture("hello.rtf")), true},
        {"zip.docx", "PK\x03\x04" + random, true},
        {"cut.pptx", pptx.substr(0, pptx.size() / 3), false},
        {"words.pptx", docx, false},
        {"slides.docx", pptx, true},
    };
    std::string job = dir / "job/";
    {
        WorkerSession session(FromUtf8(job));
        int i = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            std::string output = job + std::to_string(++i) + ".pdf";
            std::u16string error;
            EXPECT_FALSE(Convert(c.word, Input(c.name, c.bytes), output, error));
            EXPECT_EQ(error, c.word ? u"Word 导出PDF失败" : u"PowerPoint 导出PDF失败");
            EXPECT_FALSE(PathPresent(FromUtf8(output)));
        }
    }
    // Not a regular file at all: refused without blocking on it.
    std::string fifo = dir / "in/pipe.docx";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::u16string error;
    EXPECT_FALSE(WordToPdf(FromUtf8(fifo), FromUtf8(job + "fifo.pdf"), error));
    EXPECT_EQ(error, u"Word 导出PDF失败");
    EXPECT_TRUE(FolderEntries(job).empty());
}

TEST_F(OfficeConversion, PasswordProtectedDocumentFailsWithoutWaiting) {
    // locked.docx is an encrypted OpenDocument text: LibreOffice asks for a
    // password, which the helper refuses at once instead of hanging.
    ScopedEnv limit("QUILLET_OFFICE_TIMEOUT", "60");
    std::string job = dir / "job/";
    WorkerSession session(FromUtf8(job));
    std::u16string error;
    ASSERT_TRUE(WordToPdf(FromUtf8(Input("a.docx", ReadBytes(Fixture("hello.docx")))),
                          FromUtf8(job + "1.pdf"), error));
    std::vector<pid_t> before = ChildProcesses();
    EXPECT_FALSE(WordToPdf(FromUtf8(Input("locked.docx", ReadBytes(Fixture("locked.docx")))),
                           FromUtf8(job + "2.pdf"), error));
    EXPECT_EQ(error, u"Word 导出PDF失败");
    EXPECT_EQ(ChildProcesses(), before);  // the same helper, not killed for a hang
    EXPECT_FALSE(PathPresent(FromUtf8(job + "2.pdf")));
}

TEST_F(OfficeConversion, MissingOrBrokenInstallation) {
    std::string input = Input("a.docx", ReadBytes(Fixture("hello.docx")));
    std::string deck = Input("b.pptx", ReadBytes(Fixture("deck.pptx")));
    std::string output = dir / "job/out.pdf";
    ::mkdir((dir / "none").c_str(), 0700);
    {
        ScopedEnv none("QUILLET_OFFICE_PROGRAM_DIR", dir / "none");
        std::u16string error;
        EXPECT_FALSE(WordToPdf(FromUtf8(input), FromUtf8(output), error));
        EXPECT_EQ(error, u"未安装 Word");
        EXPECT_FALSE(PowerPointToPdf(FromUtf8(deck), FromUtf8(output), error));
        EXPECT_EQ(error, u"未安装 PowerPoint");
    }
    // Looks installed, but its kit library is not one.
    for (const char* sub : {"fake", "fake/program", "fake/share", "fake/share/registry"})
        ::mkdir((dir / sub).c_str(), 0700);
    for (const char* file : {"program/libmergedlo.so", "program/libswlo.so", "program/libsdlo.so",
                             "share/registry/writer.xcd", "share/registry/impress.xcd"})
        WriteBytes(dir / (std::string("fake/") + file), "not a library");
    ScopedEnv fake("QUILLET_OFFICE_PROGRAM_DIR", dir / "fake/program");
    std::u16string error;
    EXPECT_FALSE(WordToPdf(FromUtf8(input), FromUtf8(output), error));
    EXPECT_EQ(error, u"无法启动 Word");
    EXPECT_FALSE(PowerPointToPdf(FromUtf8(deck), FromUtf8(output), error));
    EXPECT_EQ(error, u"无法启动 PowerPoint");
    EXPECT_FALSE(PathPresent(FromUtf8(output)));
}

TEST_F(OfficeConversion, OutsideAJobEachCallCleansUpAfterItself) {
    std::string input = Input("a.rtf", ReadBytes(Fixture("hello.rtf")));
    std::string output = dir / "job/a.pdf";
    std::u16string error;
    ASSERT_TRUE(WordToPdf(FromUtf8(input), FromUtf8(output), error));
    EXPECT_NE(PdfText(output).find("Hello Quillet"), std::string::npos);
    // TearDown checks that no helper and no temporary folder is left.
}

TEST_F(OfficeConversion, ARelativeTemporaryFolderWorks) {
    std::string input = Input("a.docx", ReadBytes(Fixture("hello.docx")));
    char cwd[4096];
    ASSERT_TRUE(::getcwd(cwd, sizeof cwd));
    ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
    bool ok = false;
    {
        ScopedEnv relative("TMPDIR", "tmp");
        std::u16string error;
        ok = WordToPdf(FromUtf8(input), u"job/a.pdf", error);
    }
    ASSERT_EQ(::chdir(cwd), 0);
    EXPECT_TRUE(ok);
    EXPECT_NE(PdfText(dir / "job/a.pdf").find("Hello Quillet"), std::string::npos);
}

TEST_F(OfficeConversion, ARequestOverTheTimeLimitKillsTheHelper) {
    // A long text takes LibreOffice seconds to lay out.
    std::string longText;
    for (int line = 0; longText.size() < 1500000; ++line)
        longText += "Line " + std::to_string(line) + " of a long text to lay out, 长文本\n";
    std::string big = Input("long.txt", longText);
    std::string small = Input("small.docx", ReadBytes(Fixture("hello.docx")));
    std::string job = dir / "job/";
    WorkerSession session(FromUtf8(job));

    std::u16string error;
    ASSERT_TRUE(WordToPdf(FromUtf8(small), FromUtf8(job + "1.pdf"), error));
    std::vector<pid_t> first = ChildProcesses();
    ASSERT_EQ(first.size(), 1u);
    {
        ScopedEnv limit("QUILLET_OFFICE_TIMEOUT", "1");
        EXPECT_FALSE(WordToPdf(FromUtf8(big), FromUtf8(job + "2.pdf"), error));
        EXPECT_EQ(error, u"Word 导出PDF失败");
    }
    EXPECT_FALSE(PathPresent(FromUtf8(job + "2.pdf")));
    EXPECT_TRUE(ChildProcesses().empty());
    EXPECT_FALSE(ProcessGroupAlive(first[0]));
    EXPECT_EQ(FolderEntries(job), std::vector<std::string>{"1.pdf"});

    // The next file gets a fresh helper.
    ASSERT_TRUE(WordToPdf(FromUtf8(small), FromUtf8(job + "3.pdf"), error));
    std::vector<pid_t> second = ChildProcesses();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(second[0], first[0]);
}

}  // namespace
}  // namespace quillet::test
