// A whole job through the command-line tool: images, office files, text and a
// PDF merged into one file, with nothing of the office helper left afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <dirent.h>

#include <filesystem>

#include "office_test_support.h"

namespace quillet::test {
namespace {

// A one-page PDF with a correct cross-reference table.
std::string TinyPdf() {
    // Each object's number is its position here plus one, so the references between them hold only
    // in this order: the catalog names object 2 and the page tree names object 3.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is appended, so it points at the first byte of "N
        // 0 obj". The header line is 9 bytes, so object 1 starts at 9; that object takes 49 bytes
        // in all, so object 2 starts at 58.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    // Must be read before the table is appended, because startxref has to give the position of the
    // word xref itself.
    std::size_t xref = pdf.size();
    // The table covers objects 0 to 3. Entry 0 is the head of the free list that the PDF format
    // requires, which is why three objects make a size of 4 here and in the trailer.
    pdf += "xref\n0 4\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        std::string number = std::to_string(offset);
        // A table entry is exactly 20 bytes long, so the offset is padded to ten digits: 58
        // becomes 0000000058, and the tail adds the other ten bytes.
        pdf += std::string(10 - number.size(), '0') + number + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// Processes whose command line mentions `text`.
std::vector<std::string> ProcessesMentioning(const std::string& text) {
    std::vector<std::string> found;
    DIR* proc = ::opendir("/proc");
    // If /proc cannot be opened the condition is null at once and the result is empty.
    while (dirent* e = proc ? ::readdir(proc) : nullptr) {
        std::string name = e->d_name;
        // Process folders in /proc have purely numeric names; the other entries there are skipped.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // The arguments in cmdline are separated by zero bytes, so `text` is found only where it
        // lies within one argument. Environment variables such as TMPDIR are not part of this
        // file.
        std::string cmdline = ReadBytes("/proc/" + name + "/cmdline");
        if (cmdline.find(text) != std::string::npos) found.push_back(name + ": " + cmdline);
    }
    if (proc) ::closedir(proc);
    return found;
}

TEST(OfficeJob, MixedListMergesWithOneBookmarkPerInputAndLeavesNothingBehind) {
    TempDir dir;
    std::string tmp = dir / "tmp";
    std::string in = dir / "in/";
    ::mkdir(tmp.c_str(), 0700);
    ::mkdir(in.c_str(), 0700);
    WriteBytes(in + "photo.jpg", ReadBytes(Fixture("photo.jpg")));
    WriteBytes(in + "letter.docx", ReadBytes(Fixture("hello.docx")));
    WriteBytes(in + "deck.pptx", ReadBytes(Fixture("deck.pptx")));
    WriteBytes(in + "notes.txt", "\xd6\xd0\xce\xc4\xb2\xe2\xca\xd4\n");  // GBK
    WriteBytes(in + "scan.pdf", TinyPdf());

    std::string cli = std::string(QUILLET_BINARY_DIR) + "/src/cli/quillet-cli";
    std::string output = dir / "merged.pdf";
    std::string status = Shell("TMPDIR='" + tmp + "' '" + cli + "' --merge --output '" + output + "' '" +
                             in + "photo.jpg' '" + in + "letter.docx' '" + in + "deck.pptx' '" + in +
                             "notes.txt' '" + in + "scan.pdf' >'" + dir.Path() + "said' 2>&1; echo $?");
    EXPECT_EQ(status, "0\n") << ReadBytes(dir / "said");

    EXPECT_NE(Shell("qpdf --check '" + output + "'").find("No syntax or stream encoding errors"),
              std::string::npos);
    EXPECT_EQ(PdfPages(output), 6);
    // Titles are the stems, pointing at each input's first page; the deck's
    // own bookmarks (one per slide) go beneath its bookmark, which is closed
    // ("+"). Where in its page a slide's bookmark points is the office suite's.
    std::string outline = Shell("mutool show '" + output + "' outline");
    const std::string slides[] = {"|\t\t\"Slide 1\"\t#page=3&", "|\t\t\"Slide 2\"\t#page=4&"};
    for (const std::string& slide : slides) {
        std::size_t at = outline.find(slide);
        ASSERT_NE(at, std::string::npos) << outline;
        outline.erase(at, outline.find('\n', at) + 1 - at);
    }
    EXPECT_EQ(outline,
              "|\t\"photo\"\t#page=1&view=Fit\n"
              "|\t\"letter\"\t#page=2&view=Fit\n"
              "+\t\"deck\"\t#page=3&view=Fit\n"
              "|\t\"notes\"\t#page=5&view=Fit\n"
              "|\t\"scan\"\t#page=6&view=Fit\n");
    std::string text = PdfText(output);
    EXPECT_NE(text.find("Hello Quillet"), std::string::npos);
    EXPECT_NE(text.find("中文测试"), std::string::npos);

    // No helper, profile, job folder or LibreOffice temporary file survives.
    EXPECT_TRUE(FolderEntries(tmp).empty());
    EXPECT_TRUE(ProcessesMentioning(tmp).empty());
    std::vector<std::string> inputs = FolderEntries(in);
    EXPECT_EQ(inputs.size(), 5u);
}

// Lines of `count` copies of a numbered sentence.
std::string LongText(int count) {
    std::string text;
    for (int line = 0; line < count; ++line)
        text += "Line " + std::to_string(line) + " of a long text to lay out, 长文本\n";
    return text;
}

// The environment that makes the office helper hang for good on the input
// whose path contains `marker`, creating `mark` when the hang begins.
std::string HangEnvironment(const std::string& marker, const std::string& mark) {
    return "LD_PRELOAD='" QUILLET_HANG_ON_OPEN "' QUILLET_TEST_HANG_ON='" + marker +
           "' QUILLET_TEST_HANG_MARK='" + mark + "' ";
}

TEST(OfficeJob, EightDocumentsOnFourHelpersReportInListOrderPastASlowAndAHangingOne) {
    TempDir dir;
    std::string tmp = dir / "tmp";
    std::string in = dir / "in/";
    ::mkdir(tmp.c_str(), 0700);
    ::mkdir(in.c_str(), 0700);
    Gunzip(Fixture("deck.ppt.gz"), in + "6-deck.ppt");
    WriteBytes(in + "1-letter.docx", ReadBytes(Fixture("hello.docx")));
    WriteBytes(in + "2-slow.txt", LongText(3000));       // the longest layout of the others
    WriteBytes(in + "3-deck.pptx", ReadBytes(Fixture("deck.pptx")));
    WriteBytes(in + "4-hangs.txt", "never finishes\n");  // its helper blocks on it for good
    WriteBytes(in + "5-notes.rtf", ReadBytes(Fixture("hello.rtf")));
    WriteBytes(in + "7-old.doc", ReadBytes(Fixture("hello.doc")));
    WriteBytes(in + "8-commented.docx", ReadBytes(Fixture("commented.docx")));
    std::vector<std::string> names = {"1-letter.docx", "2-slow.txt", "3-deck.pptx", "4-hangs.txt",
                                      "5-notes.rtf",   "6-deck.ppt", "7-old.doc",   "8-commented.docx"};

    // The time limit only has to end the hang; it is far past what any of
    // the other documents takes on a busy machine.
    std::string cli = std::string(QUILLET_BINARY_DIR) + "/src/cli/quillet-cli";
    std::string command = "cd '" + in + "' && TMPDIR='" + tmp + "' " + HangEnvironment("4-hangs", dir / "hanging") +
                          "QUILLET_OFFICE_JOBS=4 QUILLET_OFFICE_TIMEOUT=45 '" + cli + "'";
    for (const std::string& name : names) command += " '" + name + "'";
    std::string out = Shell(command + " 2>'" + dir.Path() + "progress'; echo $?");
    std::string expectedProgress;
    for (std::size_t i = 0; i < names.size(); ++i)
        expectedProgress += "正在转换 (" + std::to_string(i + 1) + "/8)：" + names[i] + "\n";
    EXPECT_EQ(ReadBytes(dir / "progress"), expectedProgress);
    std::string written;
    for (const std::string& name : names)
        if (name != "4-hangs.txt") written += "./" + name.substr(0, name.rfind('.')) + ".pdf\n";
    EXPECT_EQ(out, "部分转换失败\n成功：7 个\n失败：1 个\n\n失败文件：\n4-hangs.txt  (Word 导出PDF失败（超时）)\n\n已生成：\n" +
                       written + "1\n");
    EXPECT_TRUE(std::filesystem::exists(dir / "hanging")) << "the helper never reached the hanging document";
    for (const std::string& name : names) {
        if (name == "4-hangs.txt") continue;
        std::string pdf = in + name.substr(0, name.rfind('.')) + ".pdf";
        EXPECT_EQ(ReadBytes(pdf).substr(0, 5), "%PDF-") << pdf;
    }
    EXPECT_TRUE(FolderEntries(tmp).empty());
    EXPECT_TRUE(ProcessesMentioning(tmp).empty());
}

TEST(OfficeJob, ATerminatedJobEndsItsOfficeRequestAndLeavesNoHelper) {
    TempDir dir;
    std::string tmp = dir / "tmp";
    std::string in = dir / "in/";
    ::mkdir(tmp.c_str(), 0700);
    ::mkdir(in.c_str(), 0700);
    // The long text's helper hangs on it, so the signal surely finds its
    // request in progress; the signal is sent once the hang has begun and
    // the letter is done.
    WriteBytes(in + "long.txt", LongText(100));
    WriteBytes(in + "letter.docx", ReadBytes(Fixture("hello.docx")));

    std::string cli = std::string(QUILLET_BINARY_DIR) + "/src/cli/quillet-cli";
    std::string mark = dir / "hanging";
    std::string status = Shell("TMPDIR='" + tmp + "' " + HangEnvironment("long.txt", mark) + "'" + cli + "' '" + in +
                               "letter.docx' '" + in + "long.txt' >/dev/null 2>&1 & pid=$!; "
                               "for i in $(seq 3000); do [ -e '" + mark + "' ] && [ -e '" + in + "letter.pdf' ] && break; sleep 0.1; done; "
                               "kill -TERM $pid; wait $pid; echo $?");
    EXPECT_EQ(status, "143\n");
    EXPECT_TRUE(FolderEntries(tmp).empty());
    EXPECT_TRUE(ProcessesMentioning(tmp).empty());
    // What was finished before the signal stays; nothing of the long text.
    EXPECT_EQ(ReadBytes(in + "letter.pdf").substr(0, 5), "%PDF-");
    EXPECT_TRUE(ReadBytes(in + "long.pdf").empty());
}

}  // namespace
}  // namespace quillet::test
