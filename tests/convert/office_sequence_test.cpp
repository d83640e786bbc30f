// The export's request sequences, played against a scripted automation server.
#include <gtest/gtest.h>

#include "convert/office_export.h"
#include "fake_automation.h"
#include "convert/convert_file.h"
#include "platform/utf.h"

#include <algorithm>

namespace quillet::test {
namespace {

// Runs the Word and PowerPoint exports against scripted objects and compares the complete log of
// calls with an expected one. A script's answers are turned into a FakeServer, which a
// ScopedAutomationRegistry offers under the application's registered name while the conversion
// runs; afterwards the result, the error text and the log are checked. An answer that returns
// false makes a call fail and is logged with "-> fail", while a member left out of an object's
// list is logged as unknown. The order of the log is part of what is tested: the document is
// closed and released before its collection, and the application quits last.
Answer Fail() {
    return [](const std::string&, const std::vector<std::string>&) { return false; };
}

// Succeeds only when the second argument is the integer `code`.
Answer AcceptsCode(int code) {
    return [code](const std::string&, const std::vector<std::string>& args) {
        // Arguments arrive as text with a type prefix, the path first and the code second, so
        // AcceptsCode(2) accepts "i:2" and refuses "i:32". The size test comes first so that
        // args[1] is not read from a shorter call.
        return args.size() == 2 && args[1] == "i:" + std::to_string(code);
    };
}

// An untouched script describes a Word in which the whole sequence succeeds. The cases below fill
// the fields by position, so their order here matters.
struct WordScript {
    // Leaving a name out models a Word without that member, which is different from a member that
    // exists and fails: the first is logged as unknown, the second as a call that failed.
    std::vector<std::string> documentMembers = {"ExportAsFixedFormat", "SaveAs2", "SaveAs", "Close"};
    std::map<std::string, Answer> documentAnswers;
    // For the collection that opens files, not for the opened document above.
    std::map<std::string, Answer> documentsAnswers;
    std::map<std::string, Answer> appAnswers;
};

std::shared_ptr<FakeServer> WordServer(const WordScript& script) {
    auto server = std::make_shared<FakeServer>();
    // The last map says which object a member hands back. Documents leads to the collection, whose
    // Open leads to the Document, and these names are the ones that prefix the log lines.
    server->Define({"Word", {"Visible", "DisplayAlerts", "Documents", "Quit"}, script.appAnswers,
                    {{"Documents", "Documents"}}});
    server->Define({"Documents", {"Open"}, script.documentsAnswers, {{"Open", "Document"}}});
    server->Define({"Document", script.documentMembers, script.documentAnswers, {}});
    return server;
}

// Only the answers vary here; the member lists are fixed in PowerPointServer, so a case can refuse
// an export but not remove it.
struct PowerPointScript {
    std::map<std::string, Answer> presentationAnswers;
    std::map<std::string, Answer> presentationsAnswers;
};

std::shared_ptr<FakeServer> PowerPointServer(const PowerPointScript& script) {
    auto server = std::make_shared<FakeServer>();
    // Visible and DisplayAlerts are not defined, matching the opening log below, which has no such
    // calls for PowerPoint.
    server->Define({"PowerPoint", {"Presentations", "Quit"}, {}, {{"Presentations", "Presentations"}}});
    server->Define({"Presentations", {"Open"}, script.presentationsAnswers, {{"Open", "Presentation"}}});
    server->Define({"Presentation", {"SaveAs", "ExportAsFixedFormat", "Close"},
                    script.presentationAnswers, {}});
    return server;
}

// The calls before the export and after it, shared by every Word case that
// gets as far as an open document.
const CallLog kWordOpening = {
    "create Word",
    "Word.Visible(b:false) flags=4 named=-3",
    "Word.DisplayAlerts(i:0) flags=4 named=-3",
    "Word.Documents() flags=2",
    "Documents.Open(s:/in/a.docx) flags=3",
};
// Objects go in the reverse of the order they were obtained. The export test changes entries of
// this list by their distance from the end, so adding or moving a line here means adjusting those
// indexes.
const CallLog kWordClosing = {
    "Document.Close(i:0) flags=3",
    "release Document",
    "release Documents",
    "Word.Quit() flags=3",
    "release Word",
};

CallLog Concat(std::initializer_list<CallLog> parts) {
    CallLog all;
    for (const CallLog& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// `exportCalls` holds only the middle of the log; the opening and closing parts are added when the
// case runs.
struct WordCase {
    const char* name;
    WordScript script;
    bool ok;
    CallLog exportCalls;
};

// Each step is tried only after the one before it is missing or fails, always with the same path
// and code. A failed Close or Quit must not turn a finished export into an error.
TEST(OfficeSequence, WordExportFallsBackInOrderWithCode17) {
    const WordCase cases[] = {
        {"fixed-format export", {}, true,
         {"Document.ExportAsFixedFormat(s:/out/0002.pdf,i:17) flags=3"}},
        {"no fixed-format export, SaveAs2 works",
         {{"SaveAs2", "SaveAs", "Close"}, {}, {}, {}}, true,
         {"Document.ExportAsFixedFormat unknown", "Document.SaveAs2(s:/out/0002.pdf,i:17) flags=3"}},
        {"only SaveAs",
         {{"SaveAs", "Close"}, {}, {}, {}}, true,
         {"Document.ExportAsFixedFormat unknown", "Document.SaveAs2 unknown",
          "Document.SaveAs(s:/out/0002.pdf,i:17) flags=3"}},
        {"every export refused",
         {{"ExportAsFixedFormat", "SaveAs2", "SaveAs", "Close"},
          {{"ExportAsFixedFormat", Fail()}, {"SaveAs2", Fail()}, {"SaveAs", Fail()}}, {}, {}},
         false,
         {"Document.ExportAsFixedFormat(s:/out/0002.pdf,i:17) flags=3 -> fail",
          "Document.SaveAs2(s:/out/0002.pdf,i:17) flags=3 -> fail",
          "Document.SaveAs(s:/out/0002.pdf,i:17) flags=3 -> fail"}},
        {"failing Close and Quit do not matter",
         {{"ExportAsFixedFormat", "SaveAs2", "SaveAs", "Close"}, {{"Close", Fail()}}, {},
          {{"Quit", Fail()}}},
         true, {"Document.ExportAsFixedFormat(s:/out/0002.pdf,i:17) flags=3"}},
    };
    for (const WordCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto server = WordServer(c.script);
        ScopedAutomationRegistry registry({{u"Word.Application", FakeClass(server, "Word")}});
        // A marker value: success must leave the caller's error text alone, and failure must
        // replace it.
        std::u16string error = u"unchanged";
        EXPECT_EQ(WordToPdf(u"/in/a.docx", u"/out/0002.pdf", error), c.ok);
        EXPECT_EQ(error, c.ok ? u"unchanged" : u"Word 导出PDF失败");
        CallLog expected = Concat({kWordOpening, c.exportCalls, kWordClosing});
        // Counted from the end because the number of export calls varies. With one export call the
        // log has 11 lines, so size - 2 is index 9, Word.Quit, and size - 5 on the next line is
        // index 6, Document.Close.
        if (c.script.appAnswers.count("Quit")) expected[expected.size() - 2] += " -> fail";
        if (c.script.documentAnswers.count("Close")) expected[expected.size() - 5] += " -> fail";
        EXPECT_EQ(server->log, expected);
    }
}

// Cleanup covers only what was obtained. With no document there is nothing to close, and with no
// collection there is none to release, but Word has been started in both halves and must still
// quit.
TEST(OfficeSequence, WordQuitsAfterAFailedOpenOrCollection) {
    WordScript openFails;
    openFails.documentsAnswers["Open"] = Fail();
    auto server = WordServer(openFails);
    {
        ScopedAutomationRegistry registry({{u"Word.Application", FakeClass(server, "Word")}});
        std::u16string error;
        EXPECT_FALSE(WordToPdf(u"/in/a.docx", u"/out/0002.pdf", error));
        EXPECT_EQ(error, u"Word 导出PDF失败");
    }
    CallLog expected = kWordOpening;
    // The last opening line is Documents.Open, the call that was scripted to fail.
    expected.back() += " -> fail";
    expected.insert(expected.end(), {"release Documents", "Word.Quit() flags=3", "release Word"});
    EXPECT_EQ(server->log, expected);

    WordScript noDocuments;
    noDocuments.appAnswers["Documents"] = Fail();
    // A fresh server starts with an empty log. The block above has already ended the first
    // registration of the same application name.
    server = WordServer(noDocuments);
    ScopedAutomationRegistry registry({{u"Word.Application", FakeClass(server, "Word")}});
    std::u16string error;
    EXPECT_FALSE(WordToPdf(u"/in/a.docx", u"/out/0002.pdf", error));
    EXPECT_EQ(error, u"Word 导出PDF失败");
    EXPECT_EQ(server->log, (CallLog{"create Word", "Word.Visible(b:false) flags=4 named=-3",
                                    "Word.DisplayAlerts(i:0) flags=4 named=-3",
                                    "Word.Documents() flags=2 -> fail", "Word.Quit() flags=3",
                                    "release Word"}));
}

// Unlike Word, PowerPoint gets no property calls before opening; the three flags travel with Open
// instead.
const CallLog kPowerPointOpening = {
    "create PowerPoint",
    "PowerPoint.Presentations() flags=2",
    "Presentations.Open(s:/in/b.pptx,b:true,b:false,b:false) flags=3",
};
// Close takes no argument here, whereas Word's is passed i:0.
const CallLog kPowerPointClosing = {
    "Presentation.Close() flags=3",
    "release Presentation",
    "release Presentations",
    "PowerPoint.Quit() flags=3",
    "release PowerPoint",
};

TEST(OfficeSequence, PowerPointTriesSaveAs32ThenFixedFormat2) {
    struct Case {
        const char* name;
        PowerPointScript script;
        bool ok;
        CallLog exportCalls;
    };
    // In the second case SaveAs accepts only 99, so the call with 32 fails and the export must go
    // on to ExportAsFixedFormat, which accepts only 2.
    const Case cases[] = {
        {"save-as PDF", {}, true, {"Presentation.SaveAs(s:/out/0003.pdf,i:32) flags=3"}},
        {"save-as refuses 32",
         {{{"SaveAs", AcceptsCode(99)}, {"ExportAsFixedFormat", AcceptsCode(2)}}, {}}, true,
         {"Presentation.SaveAs(s:/out/0003.pdf,i:32) flags=3 -> fail",
          "Presentation.ExportAsFixedFormat(s:/out/0003.pdf,i:2) flags=3"}},
        {"both refused", {{{"SaveAs", Fail()}, {"ExportAsFixedFormat", Fail()}}, {}}, false,
         {"Presentation.SaveAs(s:/out/0003.pdf,i:32) flags=3 -> fail",
          "Presentation.ExportAsFixedFormat(s:/out/0003.pdf,i:2) flags=3 -> fail"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto server = PowerPointServer(c.script);
        ScopedAutomationRegistry registry(
            {{u"PowerPoint.Application", FakeClass(server, "PowerPoint")}});
        std::u16string error = u"unchanged";
        EXPECT_EQ(PowerPointToPdf(u"/in/b.pptx", u"/out/0003.pdf", error), c.ok);
        EXPECT_EQ(error, c.ok ? u"unchanged" : u"PowerPoint 导出PDF失败");
        // No line needs adjusting as in the Word test, since no case here scripts Close or Quit.
        EXPECT_EQ(server->log, Concat({kPowerPointOpening, c.exportCalls, kPowerPointClosing}));
    }
}

// With no presentation there is no Close and no release of one, but the collection is still
// released and PowerPoint still quits.
TEST(OfficeSequence, PowerPointQuitsAfterAFailedOpen) {
    PowerPointScript script;
    script.presentationsAnswers["Open"] = Fail();
    auto server = PowerPointServer(script);
    ScopedAutomationRegistry registry({{u"PowerPoint.Application", FakeClass(server, "PowerPoint")}});
    std::u16string error;
    EXPECT_FALSE(PowerPointToPdf(u"/in/b.pptx", u"/out/0003.pdf", error));
    EXPECT_EQ(error, u"PowerPoint 导出PDF失败");
    CallLog expected = kPowerPointOpening;
    expected.back() += " -> fail";
    expected.insert(expected.end(), {"release Presentations", "PowerPoint.Quit() flags=3", "release PowerPoint"});
    EXPECT_EQ(server->log, expected);
}

// Tells two failures apart: an application that is not registered is reported as not installed,
// and one that is registered but cannot be created as impossible to start.
TEST(OfficeSequence, UnregisteredOrUnstartableApplications) {
    auto server = std::make_shared<FakeServer>();
    {
        ScopedAutomationRegistry nothing({});
        EXPECT_EQ(ConvertFile(u"/in/a.docx", u"/out/1.pdf").errorText, u"未安装 Word");
        EXPECT_EQ(ConvertFile(u"/in/b.pptx", u"/out/2.pdf").errorText, u"未安装 PowerPoint");
    }
    // The false makes creation fail. The attempt is still logged, which is why the log at the end
    // holds the two create lines and nothing after them.
    ScopedAutomationRegistry broken({{u"Word.Application", FakeClass(server, "Word", false)},
                                     {u"PowerPoint.Application", FakeClass(server, "PowerPoint", false)}});
    std::u16string error;
    EXPECT_FALSE(WordToPdf(u"/in/a.doc", u"/out/1.pdf", error));
    EXPECT_EQ(error, u"无法启动 Word");
    EXPECT_FALSE(PowerPointToPdf(u"/in/b.ppt", u"/out/2.pdf", error));
    EXPECT_EQ(error, u"无法启动 PowerPoint");
    EXPECT_EQ(server->log, (CallLog{"create Word", "create PowerPoint"}));
}

TEST(OfficeSequence, TextAndRtfTakeTheWordPath) {
    CallLog reference;
    for (const char16_t* input : {u"/in/a.doc", u"/in/a.txt", u"/in/a.rtf", u"/in/A.TXT"}) {
        SCOPED_TRACE(ToUtf8(input));
        auto server = WordServer({});
        ScopedAutomationRegistry registry({{u"Word.Application", FakeClass(server, "Word")}});
        // Goes through ConvertFile because the choice of application by file extension, capitals
        // included, is what is being tested.
        EXPECT_TRUE(ConvertFile(input, u"/out/0001.pdf").ok);
        std::string path = ToUtf8(input);
        for (std::string& line : server->log) {
            auto at = line.find(path);
            // Makes logs of different inputs comparable: Documents.Open(s:/in/a.txt) becomes
            // Documents.Open(s:INPUT).
            if (at != std::string::npos) line.replace(at, path.size(), "INPUT");
        }
        // The first input sets the reference and is then compared with itself; the later three are
        // the real comparisons.
        if (reference.empty()) reference = server->log;
        EXPECT_EQ(server->log, reference);
    }
    // Guards against logs that agree only because the path was never opened or never replaced.
    EXPECT_NE(std::find(reference.begin(), reference.end(), "Documents.Open(s:INPUT) flags=3"),
              reference.end());
}

}  // namespace
}  // namespace quillet::test
