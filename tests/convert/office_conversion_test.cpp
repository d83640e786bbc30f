// Real conversions through LibreOffice: every input kind LibreOffice reads,
// text encodings, A4 and the document's own file name, bad inputs, password
// protection, a missing or broken installation, the time limit and cancel.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "convert/libreoffice_converter.h"
#include "convert/office_export.h"
#include "office_test_support.h"
#include "zip_archive.h"
#include "platform/files.h"
#include "platform/utf.h"
#include "platform/worker_session.h"

namespace quillet::test {
namespace {

constexpr OfficeKind Word = OfficeKind::Word;
constexpr OfficeKind PowerPoint = OfficeKind::PowerPoint;

// Takes UTF-8 paths and goes through the free function OfficeToPdf, which offers no view of the
// helper. Tests that compare helper process ids or pass a cancel token create a
// LibreOfficeConverter themselves instead.
ConvertResult Convert(OfficeKind kind, const std::string& input, const std::string& output) {
    return OfficeToPdf(kind, FromUtf8(input), FromUtf8(output));
}

// Gives each test its own folder tree: inputs in "in", PDFs in "job", and "tmp" as TMPDIR for the
// helpers. Keeping the three apart lets a test list one folder and tell exactly what was left
// there. Sessions and converters are locals of the test body, so they are already destroyed when
// TearDown looks for leftover processes and files, while the folders themselves still exist.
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

    // Returns the full path of the file it wrote, so that a call can stand directly as a
    // conversion's input argument.
    std::string Input(const std::string& name, const std::string& bytes) {
        WriteBytes(dir / ("in/" + name), bytes);
        return dir / ("in/" + name);
    }

    // Has to stay the first member: the initialiser of tmpdir below reads it, and members are
    // initialised in declaration order.
    TempDir dir;
    ScopedEnv tmpdir{"TMPDIR", dir / "tmp"};
    // This and the next variable get no value here, so a setting from the shell that runs the
    // tests does not decide the results. Tests that need a limit or another program folder set it
    // in their own scope.
    ScopedEnv timeout{"QUILLET_OFFICE_TIMEOUT", std::nullopt};
    ScopedEnv programDir{"QUILLET_OFFICE_PROGRAM_DIR", std::nullopt};
};

// A Word 2003 XML document (WordprocessingML), written by hand.
const char* const kWord2003Xml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<?mso-application progid=\"Word.Document\"?>\n"
    "<w:wordDocument xmlns:w=\"http://schemas.microsoft.com/office/word/2003/wordml\"><w:body>"
    "<w:p><w:r><w:t>Hello Quillet from Word 2003 XML</w:t></w:r></w:p></w:body></w:wordDocument>\n";

const char* const kHtml =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>t</title></head>"
    "<body><p>Hello Quillet from a web page, 你好世界</p></body></html>\n";

TEST_F(OfficeConversion, EveryKindLibreOfficeReadsConvertsThroughOneHelperPerJob) {
    struct Case {
        const char* name;    // the input's file name
        std::string bytes;
        OfficeKind kind;
        const char* text;    // expected in the PDF
        int pages;
    };
    std::string in = dir / "in/";
    // Unpacked to a side file because the table below holds bytes, not paths. The side file is
    // unlinked once read; otherwise it would upset the count of files in the input folder at the
    // end.
    Gunzip(Fixture("deck.ppt.gz"), in + "deck.ppt.tmp");
    const Case cases[] = {
        {"hello.docx", ReadBytes(Fixture("hello.docx")), Word, "你好世界", 1},
        {"hello.doc", ReadBytes(Fixture("hello.doc")), Word, "你好世界", 1},
        {"hello.rtf", ReadBytes(Fixture("hello.rtf")), Word, "你好世界", 1},
        {"deck.pptx", ReadBytes(Fixture("deck.pptx")), PowerPoint, "幻灯片", 2},
        {"deck.ppt", ReadBytes(in + "deck.ppt.tmp"), PowerPoint, "Slide two", 2},
        // Comments: LibreOfficeKit cannot load these where Writer's user
        // interface files are not installed, LibreOffice's own conversion can.
        {"commented.docx", ReadBytes(Fixture("commented.docx")), Word, "with a comment", 1},
        {"commented.doc", ReadBytes(Fixture("commented.doc")), Word, "with a comment", 1},
        {"commented.rtf", ReadBytes(Fixture("commented.rtf")), Word, "with a comment", 1},
        // What Word opens under a .doc name without being a Word 97 file.
        {"rtf-as.doc", ReadBytes(Fixture("hello.rtf")), Word, "Hello Quillet", 1},
        {"word2003.doc", kWord2003Xml, Word, "from Word 2003 XML", 1},
        {"web-page.doc", kHtml, Word, "from a web page", 1},
        {"doc-as.docx", ReadBytes(Fixture("hello.doc")), Word, "Hello Quillet", 1},
        {"text-as.docx", "Hello Quillet in plain text\n", Word, "in plain text", 1},
        // A web page saved as .txt is shown as its text, tags and all.
        {"markup.txt", kHtml, Word, "<title>t</title>", 1},
    };
    ::unlink((in + "deck.ppt.tmp").c_str());
    for (const Case& c : cases) WriteBytes(in + c.name, c.bytes);
    std::string job = dir / "job/";
    // Collects the child processes seen after each conversion. A helper that was replaced along
    // the way would add a second id, so a final size of 1 means that all 14 cases shared one
    // process.
    std::set<pid_t> helpers;
    {
        // The inner block ends the session before the folders are counted. While it is alive, its
        // working files may still lie in the job folder.
        WorkerSession session(FromUtf8(job));
        int i = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Numbered outputs keep inputs with the same stem apart: hello.docx, hello.doc and
            // hello.rtf become 1.pdf, 2.pdf and 3.pdf.
            std::string output = job + std::to_string(++i) + ".pdf";
            ConvertResult result = Convert(c.kind, in + c.name, output);
            // Stops the test here on failure, since the checks below read a PDF that would not
            // exist.
            ASSERT_TRUE(result.ok) << ToUtf8(result.errorText);
            EXPECT_TRUE(result.errorText.empty());
            std::string text = PdfText(output);
            EXPECT_NE(text.find(c.text), std::string::npos) << text;
            EXPECT_EQ(PdfPages(output), c.pages);
            for (pid_t pid : ChildProcesses()) helpers.insert(pid);
        }
    }
    EXPECT_EQ(helpers.size(), 1u);
    // The helper's profiles, temporary files and working copies went with it;
    // nothing (no lock file either) was put beside the inputs.
    EXPECT_EQ(FolderEntries(job).size(), std::size(cases));
    // One file per case and no more, which also shows that the inputs were not moved or deleted.
    EXPECT_EQ(FolderEntries(in).size(), std::size(cases));
}

TEST_F(OfficeConversion, TextFilesAreReadInTheirRealEncodingOnA4) {
    const std::string chinese = "你好世界，这是中文测试。我们希望它能够正确地显示出来。";
    const std::string traditional = "這是繁體中文的測試文件，包含一些常見的字詞。我們希望它能正確顯示。";
    const std::string japanese = "これは日本語のテストです。ひらがなとカタカナ、そして漢字を含みます。";
    const std::string korean = "이것은 한국어 테스트 문서입니다. 올바르게 표시되어야 합니다.";
    const std::string russian = "Это проверка русского текста в кодировке Windows. Всё должно быть видно.";
    const std::string portuguese = "Isto não é um teste. A conversão está correcta, informação útil.";
    const std::string mixed = "Hello, это тест. 中文 text\n";
    // The bytes are a std::string because UTF-16 text contains zero bytes, at which a C string
    // would end. The expected text is a separate field since it can differ from the input: the
    // mixed sample ends in a newline that is not searched for.
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;  // what pdftotext must show
    };
    // The three inputs with a byte order mark (FF FE, FE FF, EF BB BF) name their encoding
    // themselves. For the others it has to be worked out from the content, as the file name is not
    // passed on as a hint by anything in this table.
    const Case cases[] = {
        {"gbk.txt", Encode(chinese, "GBK"), chinese},
        // Short GBK texts are where guessing goes wrong most.
        {"short-gbk.txt", Encode("中文测试", "GBK"), "中文测试"},
        {"big5.txt", Encode(traditional, "BIG5"), traditional},
        {"shift-jis.txt", Encode(japanese, "SHIFT_JIS"), japanese},
        {"euc-kr.txt", Encode(korean, "EUC-KR"), korean},
        {"cp1251.txt", Encode(russian, "WINDOWS-1251"), russian},
        {"latin1.txt", Encode(portuguese, "ISO-8859-1"), portuguese},
        {"utf16le-no-bom.txt", Encode(mixed, "UTF-16LE"), "Hello, это тест. 中文 text"},
        {"utf16le.txt", "\xFF\xFE" + Encode(chinese, "UTF-16LE"), chinese},
        {"utf16be.txt", "\xFE\xFF" + Encode(chinese, "UTF-16BE"), chinese},
        {"utf8.txt", chinese, chinese},
        {"utf8-bom.txt", "\xEF\xBB\xBF" + chinese, chinese},
    };
    std::string job = dir / "job/";
    WorkerSession session(FromUtf8(job));
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string output = job + std::to_string(++i) + ".pdf";
        ConvertResult result = Convert(Word, Input(c.name, c.bytes), output);
        ASSERT_TRUE(result.ok) << ToUtf8(result.errorText);
        std::string text = PdfText(output);
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
        std::string size = PdfPageSize(output);  // A4 (595.3 x 841.9), not US Letter (612 x 792)
        // Only the whole points are compared, so 595.28 and 595.3 both pass and rounding in the
        // export does not matter.
        EXPECT_TRUE(size.starts_with("595.") && size.find(" x 841.") != std::string::npos) << size;
    }
}

TEST_F(OfficeConversion, AFileNameFieldShowsTheSourcesOwnName) {
    // Contains a space and non-ASCII characters on purpose. The helper works on a copy of the
    // input, so a field that showed the copy's name would fail the search for "File: 季度报告 Q3.doc
    // end".
    std::string name = "季度报告 Q3.doc";
    std::string output = dir / "job/1.pdf";
    ConvertResult result = Convert(Word, Input(name, ReadBytes(Fixture("field.doc"))), output);
    ASSERT_TRUE(result.ok) << ToUtf8(result.errorText);
    EXPECT_NE(PdfText(output).find("File: " + name + " end"), std::string::npos) << PdfText(output);
}

TEST_F(OfficeConversion, PasswordProtectedDocumentsFailAtOnceAndTheHelperSurvives) {
    // encrypted.doc is a Word 97 file with the password "secret", locked.docx
    // an encrypted OpenDocument text; neither is opened, nor waited on.
    ScopedEnv limit("QUILLET_OFFICE_TIMEOUT", "60");
    std::string job = dir / "job/";
    LibreOfficeConverter converter(dir / "job");
    // An ordinary document goes first so that a helper is running and its id can be compared after
    // each refusal.
    ConvertResult first = converter.Convert(Word, FromUtf8(Input("a.docx", ReadBytes(Fixture("hello.docx")))),
                                            FromUtf8(job + "1.pdf"));
    ASSERT_TRUE(first.ok) << ToUtf8(first.errorText);
    pid_t helper = converter.HelperProcess();
    // Starts at 1 because 1.pdf is taken by the first conversion; the two refused documents would
    // write 2.pdf and 3.pdf.
    int i = 1;
    for (const char* name : {"encrypted.doc", "locked.docx"}) {
        SCOPED_TRACE(name);
        std::string output = job + std::to_string(++i) + ".pdf";
        ConvertResult result = converter.Convert(Word, FromUtf8(Input(name, ReadBytes(Fixture(name)))),
                                                 FromUtf8(output));
        EXPECT_FALSE(result.ok);
        // The whole message is compared: the general failure text followed by its reason in
        // full-width brackets. Damaged files give the same text without a reason.
        EXPECT_EQ(result.errorText, u"Word 导出PDF失败（文档有密码保护）");
        // The same helper: it neither crashed nor waited into its time limit
        // (which would have killed it).
        EXPECT_EQ(converter.HelperProcess(), helper);
        EXPECT_FALSE(PathPresent(FromUtf8(output)));
    }
}

TEST_F(OfficeConversion, DamagedAndMislabelledFilesFail) {
    std::string random(3000, '\0');
    // The fixed seed makes mt19937 yield the same sequence on every run, so a failure can be
    // repeated. Each draw is cut down to one byte.
    std::mt19937 rng(7);
    for (char& c : random) c = static_cast<char>(rng());
    std::string docx = ReadBytes(Fixture("hello.docx"));
    std::string pptx = ReadBytes(Fixture("deck.pptx"));
    struct Case {
        const char* name;
        std::string bytes;
        OfficeKind kind;
    };
    // The same random bytes appear under four extensions. zip.docx puts the ZIP signature in front
    // of them, so it looks like a package only at its start, and cut.pptx keeps the first third of
    // a real one, losing the directory that ZIP stores at the end.
    const Case cases[] = {
        {"random.docx", random, Word},
        {"random.doc", random, Word},
        {"random.txt", random, Word},
        {"random.pptx", random, PowerPoint},
        {"empty.docx", "", Word},
        {"empty.ppt", "", PowerPoint},
        {"zip.docx", "PK\x03\x04" + random, Word},
        {"cut.pptx", pptx.substr(0, pptx.size() / 3), PowerPoint},
        // A presentation that LibreOffice reads as a text document, and the
        // other way round.
        {"words.pptx", docx, PowerPoint},
        {"text.ppt", "just some words\n", PowerPoint},
        {"slides.docx", pptx, Word},
    };
    std::string job = dir / "job/";
    {
        WorkerSession session(FromUtf8(job));
        int i = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            std::string output = job + std::to_string(++i) + ".pdf";
            ConvertResult result = Convert(c.kind, Input(c.name, c.bytes), output);
            EXPECT_FALSE(result.ok);
            // The program named in the message follows the kind that was asked for, not the
            // content: words.pptx holds a Word document but reports PowerPoint.
            EXPECT_EQ(result.errorText, c.kind == Word ? u"Word 导出PDF失败" : u"PowerPoint 导出PDF失败");
            EXPECT_FALSE(PathPresent(FromUtf8(output)));
        }
    }
    // Not a regular file at all: refused without blocking on it.
    std::string fifo = dir / "in/pipe.docx";
    // Nobody ever writes to this pipe, so a plain blocking open for reading would never return and
    // the test would hang instead of failing.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(Convert(Word, fifo, job + "fifo.pdf").errorText, u"Word 导出PDF失败");
    // Checked after the session has ended, so both its own working files and partial PDFs of the
    // failed cases would show up here.
    EXPECT_TRUE(FolderEntries(job).empty());
}

TEST_F(OfficeConversion, RandomBytesFailWithoutStartingLibreOffice) {
    std::string random(3000, '\0');
    std::mt19937 rng(11);
    for (char& c : random) c = static_cast<char>(rng());
    // Used directly because the error text alone cannot tell a refusal before the start from a
    // failure inside LibreOffice; the helper's id can.
    LibreOfficeConverter converter(dir / "job");
    ConvertResult result = converter.Convert(Word, FromUtf8(Input("x.doc", random)), FromUtf8(dir / "job/x.pdf"));
    EXPECT_EQ(result.errorText, u"Word 导出PDF失败");
    // The value -1 stands for no helper process. It is read while the converter is still alive, so
    // it cannot be the result of a clean-up at destruction.
    EXPECT_EQ(converter.HelperProcess(), -1);
}

TEST_F(OfficeConversion, MissingOrBrokenInstallation) {
    std::string input = Input("a.docx", ReadBytes(Fixture("hello.docx")));
    std::string deck = Input("b.pptx", ReadBytes(Fixture("deck.pptx")));
    std::string output = dir / "job/out.pdf";
    ::mkdir((dir / "none").c_str(), 0700);
    {
        // An existing but empty program folder counts as not installed. The block restores the
        // variable before the imitation installation below is tried.
        ScopedEnv none("QUILLET_OFFICE_PROGRAM_DIR", dir / "none");
        EXPECT_EQ(Convert(Word, input, output).errorText, u"未安装 Word");
        EXPECT_EQ(Convert(PowerPoint, deck, output).errorText, u"未安装 PowerPoint");
    }
    // Looks installed, but its kit library is not one.
    for (const char* sub : {"fake", "fake/program", "fake/share", "fake/share/registry"})
        ::mkdir((dir / sub).c_str(), 0700);
    // These files have the right names but hold plain text. That is enough to get past the "not
    // installed" answer, and the failure then comes at the start, with a different message for the
    // user.
    for (const char* file : {"program/libmergedlo.so", "program/libswlo.so", "program/libsdlo.so",
                             "share/registry/writer.xcd", "share/registry/impress.xcd"})
        WriteBytes(dir / (std::string("fake/") + file), "not a library");
    ScopedEnv fake("QUILLET_OFFICE_PROGRAM_DIR", dir / "fake/program");
    EXPECT_EQ(Convert(Word, input, output).errorText, u"无法启动 Word");
    EXPECT_EQ(Convert(PowerPoint, deck, output).errorText, u"无法启动 PowerPoint");
    EXPECT_FALSE(PathPresent(FromUtf8(output)));
}

TEST_F(OfficeConversion, OutsideAJobEachCallCleansUpAfterItself) {
    std::string output = dir / "job/a.pdf";
    // No WorkerSession is open here, so the helper belongs to this single call and has to be gone
    // once it is over.
    ASSERT_TRUE(Convert(Word, Input("a.rtf", ReadBytes(Fixture("hello.rtf"))), output).ok);
    EXPECT_NE(PdfText(output).find("Hello Quillet"), std::string::npos);
    // TearDown checks that no helper and no temporary folder is left.
}

TEST_F(OfficeConversion, ARelativeTemporaryFolderWorks) {
    // Must be written, and its path taken, before the working directory changes below.
    std::string input = Input("a.docx", ReadBytes(Fixture("hello.docx")));
    char cwd[4096];
    ASSERT_TRUE(::getcwd(cwd, sizeof cwd));
    ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
    // Declared outside the block so that it can be checked after the working directory is back.
    // The directory belongs to the whole process, and leaving it inside the temporary folder would
    // affect later tests.
    ConvertResult result;
    {
        // Resolves to the fixture's own "tmp" after the chdir, so TearDown still looks in the
        // folder that was really used.
        ScopedEnv relative("TMPDIR", "tmp");
        result = OfficeToPdf(Word, FromUtf8(input), u"job/a.pdf");
    }
    ASSERT_EQ(::chdir(cwd), 0);
    EXPECT_TRUE(result.ok) << ToUtf8(result.errorText);
    EXPECT_NE(PdfText(dir / "job/a.pdf").find("Hello Quillet"), std::string::npos);
}

// Makes the office helpers started from now on hang for good on "long.txt",
// as a helper stuck on a document does; Begun() once the hang has started.
class HangOnLongText {
public:
    // Has to be created before the converter starts its helper: LD_PRELOAD and the other variables
    // are taken over when a process starts, and one already running does not notice them.
    explicit HangOnLongText(const TempDir& dir) : mark_(dir / "hanging") {}
    bool Begun() const { return WaitForFile(mark_); }

private:
    // Declared before mark_env_, whose initialiser reads it.
    std::string mark_;
    ScopedEnv preload_{"LD_PRELOAD", QUILLET_HANG_ON_OPEN};
    ScopedEnv marker_{"QUILLET_TEST_HANG_ON", "long.txt"};
    ScopedEnv mark_env_{"QUILLET_TEST_HANG_MARK", mark_};
};

TEST_F(OfficeConversion, ARequestOverTheTimeLimitKillsTheHelperAndSaysSo) {
    HangOnLongText hang(dir);
    std::string big = Input("long.txt", "never finishes\n");
    std::string small = Input("small.docx", ReadBytes(Fixture("hello.docx")));
    std::string job = dir / "job/";
    LibreOfficeConverter converter(dir / "job");

    // Starts the helper under the normal limit, so the two seconds set below are spent on the
    // hanging document and not on starting LibreOffice. It also supplies the id whose end is
    // checked later.
    ASSERT_TRUE(converter.Convert(Word, FromUtf8(small), FromUtf8(job + "1.pdf")).ok);
    pid_t first = converter.HelperProcess();
    ASSERT_GT(first, 0);
    {
        // Set while the helper is already running, so the test relies on the limit being looked up
        // for each request and not once at the start.
        ScopedEnv limit("QUILLET_OFFICE_TIMEOUT", "2");
        ConvertResult result = converter.Convert(Word, FromUtf8(big), FromUtf8(job + "2.pdf"));
        // Shows that the document was really reached, so the timeout was caused by the hang and
        // not by something slow before it.
        EXPECT_TRUE(hang.Begun());
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.errorText, u"Word 导出PDF失败（超时）");
    }
    EXPECT_FALSE(PathPresent(FromUtf8(job + "2.pdf")));
    EXPECT_TRUE(ChildProcesses().empty());
    // Looks at the whole process group, which also covers processes the helper started itself;
    // those would not be direct children of the test.
    EXPECT_FALSE(ProcessGroupAlive(first));
    // An exact listing: the finished PDF stays, while a profile, a working copy or a partial 2.pdf
    // would each break the comparison.
    EXPECT_EQ(FolderEntries(job), std::vector<std::string>{"1.pdf"});

    // The next file gets a fresh helper.
    ASSERT_TRUE(converter.Convert(Word, FromUtf8(small), FromUtf8(job + "3.pdf")).ok);
    // Needed beside the next check, because -1 for no helper would also differ from the first id.
    EXPECT_GT(converter.HelperProcess(), 0);
    EXPECT_NE(converter.HelperProcess(), first);
}

TEST_F(OfficeConversion, ACancelRequestEndsAConversionInFlightAndLeavesNoProcess) {
    HangOnLongText hang(dir);
    std::string big = Input("long.txt", "never finishes\n");
    std::string small = Input("small.docx", ReadBytes(Fixture("hello.docx")));
    std::string job = dir / "job/";
    LibreOfficeConverter converter(dir / "job");
    ASSERT_TRUE(converter.Convert(Word, FromUtf8(small), FromUtf8(job + "1.pdf")).ok);
    pid_t helper = converter.HelperProcess();

    CancelToken cancel;
    // Convert blocks this thread, so the cancel has to come from another one. Waiting for the hang
    // first makes sure that the request is in flight and not merely about to begin.
    std::thread canceller([&] {
        // EXPECT and not ASSERT, which would leave the lambda on failure before Cancel() and let
        // the conversion run on to its time limit.
        EXPECT_TRUE(hang.Begun());
        cancel.Cancel();
    });
    ConvertResult result = converter.Convert(Word, FromUtf8(big), FromUtf8(job + "2.pdf"), cancel);
    // Joined before anything else, as the thread refers to hang and cancel, and destroying a
    // thread that is still joinable would end the program.
    canceller.join();
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorText, u"Word 导出PDF失败（已取消）");
    EXPECT_TRUE(ChildProcesses().empty());
    EXPECT_FALSE(ProcessGroupAlive(helper));
    EXPECT_EQ(FolderEntries(job), std::vector<std::string>{"1.pdf"});
}

// The audit's document: a table of 20,000 rows and 50 columns, which grew a
// helper to 6 GB before its time limit ended it.
std::string LargeTable() {
    std::string row = "<w:tr>";
    for (int column = 0; column < 50; ++column) row += "<w:tc><w:p><w:r><w:t>0</w:t></w:r></w:p></w:tc>";
    row += "</w:tr>";
    std::string table = "<w:tbl>";
    // One row is 2,363 bytes (50 cells of 47 plus the row's own tags), so this reserves about 47
    // MB at once and spares the loop repeated reallocation and copying.
    table.reserve(row.size() * 20000 + 64);
    for (int k = 0; k < 20000; ++k) table += row;
    return WordDocument(table + "</w:tbl>");
}

TEST_F(OfficeConversion, AHelperPastItsMemoryLimitIsStoppedAndTheNextDocumentGetsAFreshOne) {
    // In place before the helper starts and kept for the whole test, so the replacement helper
    // runs under the same limit.
    ScopedEnv memory("QUILLET_OFFICE_MEMORY_MB", "600");
    std::string small = Input("small.docx", ReadBytes(Fixture("hello.docx")));
    std::string table = Input("table.docx", LargeTable());
    std::string job = dir / "job/";
    LibreOfficeConverter converter(dir / "job");
    // Also shows that 600 MB is enough for an ordinary document, so the failure below is due to
    // the table.
    ASSERT_TRUE(converter.Convert(Word, FromUtf8(small), FromUtf8(job + "1.pdf")).ok);
    pid_t first = converter.HelperProcess();

    ConvertResult result = converter.Convert(Word, FromUtf8(table), FromUtf8(job + "2.pdf"));
    EXPECT_FALSE(result.ok);
    // The reason differs from those for a timeout and a cancel, so this also proves which limit
    // stopped the helper.
    EXPECT_EQ(result.errorText, u"Word 导出PDF失败（文档过大）");
    EXPECT_TRUE(ChildProcesses().empty());
    EXPECT_FALSE(ProcessGroupAlive(first));
    EXPECT_EQ(FolderEntries(job), std::vector<std::string>{"1.pdf"});

    ASSERT_TRUE(converter.Convert(Word, FromUtf8(small), FromUtf8(job + "3.pdf")).ok);
    EXPECT_NE(converter.HelperProcess(), first);
}

}  // namespace
}  // namespace quillet::test
