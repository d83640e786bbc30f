// The Word and PowerPoint request sequences against a scripted automation
// server registered for both program identifiers: what is sent, in which
// order, what each failing step leads to, and the fallbacks.
#include "platform/win32/office/office_automation.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <thread>

#include "fake_server_registration.h"
#include "win32/under_wine.h"
#include "platform/files.h"
#include "platform/utf.h"
#include "platform/win32/win32_path.h"

namespace quillet {
namespace {

using win32::AutomationOutcome;

// Gives each test its own new folder for the script, the log and the output. The input document is
// never created: the fake server logs its path and does not open it. Member order matters: folder_
// comes first because the server and both paths are built from it, and apartment_ comes last so
// that it is destroyed before the registration is removed.
class OfficeAutomationTest : public ::testing::Test {
protected:
    OfficeAutomationTest()
        : folder_(MakePrivateFolder(TempFolderPath(), u"quillet-automation-test-")),
          server_(win32::Wide(folder_)),
          input_(folder_ + u"in put.docx"),
          output_(folder_ + u"0001.pdf") {}
    // Runs before the members are destroyed; that is fine for server_, whose destructor touches
    // the registry and not the folder.
    ~OfficeAutomationTest() override { RemoveTree(folder_); }

    // The script is written first because the server started by the request reads it once, at its
    // start.
    AutomationOutcome Word(const std::string& script) {
        server_.Script(script);
        return win32::WordToPdf(input_, output_);
    }
    AutomationOutcome PowerPoint(const std::string& script) {
        server_.Script(script);
        return win32::PowerPointToPdf(input_, output_);
    }
    // The server's log with the two paths written as IN and OUT.
    std::string Log() const {
        // The folder differs from run to run, so the paths are replaced to let the log be compared
        // with constant text.
        std::string log = server_.Log();
        for (auto [path, name] : {std::pair{ToUtf8(input_), "IN"}, std::pair{ToUtf8(output_), "OUT"}}) {
            // Ends because each pass removes one occurrence and neither IN nor OUT contains a
            // path.
            for (std::size_t at; (at = log.find(path)) != std::string::npos;) log.replace(at, path.size(), name);
        }
        return log;
    }
    bool OutputWritten() const { return PathPresent(output_); }

    std::u16string folder_;
    test::FakeAutomationServer server_;
    std::u16string input_, output_;
    win32::ComApartment apartment_;
};

// Ends with the request for Documents, so that a test can cut off this last line or stop the
// sequence after it.
constexpr char kWordStart[] =
    "Application created\n"
    "Application.put Visible = false\n"
    "Application.put DisplayAlerts = 0\n"
    "Application.put AutomationSecurity = 3\n"
    "Application.get Documents\n";
constexpr char kWordOpen[] = "Documents.call Open(\"IN\")\n";
// The released lines are written by the fake objects' destructors. They pin the order of release
// as well: the document first, then the collection, both before Quit.
constexpr char kWordClose[] =
    "Document.call Close(0)\n"
    "Document released\n"
    "Documents released\n";
constexpr char kQuit[] =
    "Application.call Quit()\n"
    "Application released\n";

TEST_F(OfficeAutomationTest, WordExportsWithTheFixedFormatCallFirstAndFallsBackToBothSaveAs) {
    // An unknown member leaves no line in the log, since its name lookup fails before any call is
    // made. A failing member does leave one, since the server logs a call before it refuses it. So
    // "unknown ExportAsFixedFormat" shows SaveAs2 alone, while "fail ExportAsFixedFormat 17" shows
    // both calls.
    struct Case {
        const char* script;
        const char* saves;  // the save and export calls the server sees
    } cases[] = {
        {"", "Document.call ExportAsFixedFormat(\"OUT\", 17)\n"},
        {"unknown ExportAsFixedFormat", "Document.call SaveAs2(\"OUT\", 17)\n"},
        {"fail ExportAsFixedFormat 17",
         "Document.call ExportAsFixedFormat(\"OUT\", 17)\nDocument.call SaveAs2(\"OUT\", 17)\n"},
        {"unknown ExportAsFixedFormat\nunknown SaveAs2", "Document.call SaveAs(\"OUT\", 17)\n"},
        {"fail ExportAsFixedFormat\nfail SaveAs2",
         "Document.call ExportAsFixedFormat(\"OUT\", 17)\nDocument.call SaveAs2(\"OUT\", 17)\n"
         "Document.call SaveAs(\"OUT\", 17)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Without this, the PDF of the previous case would satisfy the check below.
        RemoveFile(output_);
        EXPECT_EQ(Word(c.script), AutomationOutcome::Converted);
        EXPECT_EQ(Log(), std::string(kWordStart) + kWordOpen + c.saves + kWordClose + kQuit);
        EXPECT_TRUE(OutputWritten());
    }
}

TEST_F(OfficeAutomationTest, WordPropertiesTheApplicationLacksDoNotStopTheExport) {
    // The failing Visible still appears in the log because the call arrives; the two unknown
    // properties do not. That is why kWordStart cannot be used here.
    EXPECT_EQ(Word("fail Visible\nunknown DisplayAlerts\nunknown AutomationSecurity"), AutomationOutcome::Converted);
    EXPECT_EQ(Log(), std::string("Application created\n"
                                 "Application.put Visible = false\n"
                                 "Application.get Documents\n") +
                         kWordOpen + "Document.call ExportAsFixedFormat(\"OUT\", 17)\n" + kWordClose + kQuit);
}

// Quit is sent whenever the application was created.
TEST_F(OfficeAutomationTest, EachFailingWordStepEndsTheSequenceAndStillQuits) {
    // The log shows how far each case got. A refused creation leaves one line and no Quit, as
    // there is no application to send it to. With Documents unknown, the last line of kWordStart
    // is cut off because the call is never made. When Open fails there is no document, so the
    // collection is released without a Close.
    struct Case {
        const char* script;
        AutomationOutcome outcome;
        std::string log;
    } cases[] = {
        {"refuse-create", AutomationOutcome::CannotStart, "create refused\n"},
        {"fail Documents", AutomationOutcome::ExportFailed, std::string(kWordStart) + kQuit},
        {"unknown Documents", AutomationOutcome::ExportFailed,
         std::string(kWordStart).substr(0, std::string(kWordStart).rfind("Application.get")) + kQuit},
        {"fail Open", AutomationOutcome::ExportFailed,
         std::string(kWordStart) + kWordOpen + "Documents released\n" + kQuit},
        {"fail ExportAsFixedFormat\nfail SaveAs2\nfail SaveAs", AutomationOutcome::ExportFailed,
         std::string(kWordStart) + kWordOpen +
             "Document.call ExportAsFixedFormat(\"OUT\", 17)\nDocument.call SaveAs2(\"OUT\", 17)\n"
             "Document.call SaveAs(\"OUT\", 17)\n" +
             kWordClose + kQuit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(Word(c.script), c.outcome);
        EXPECT_EQ(Log(), c.log);
        // No case here gets as far as writing a file, and the folder is new for this test, so
        // nothing has to be removed between cases.
        EXPECT_FALSE(OutputWritten());
    }
}

// Unlike kWordStart this includes Open. The server prints true and false just for VT_BOOL
// arguments holding VARIANT_TRUE or VARIANT_FALSE, so these words also pin the argument types: an
// integer would appear as a number.
constexpr char kPowerPointStart[] =
    "Application created\n"
    "Application.put AutomationSecurity = 3\n"
    "Application.get Presentations\n"
    "Presentations.call Open(\"IN\", true, false, false)\n";
constexpr char kPowerPointClose[] =
    "Presentation.call Close()\n"
    "Presentation released\n"
    "Presentations released\n";

// The order is the reverse of Word's: SaveAs comes first and the export is the fallback. "fail
// SaveAs 32" refuses that one format code and "fail SaveAs" refuses the call whatever its
// arguments; both log the call before the fallback.
TEST_F(OfficeAutomationTest, PowerPointSavesWithCode32AndFallsBackToTheFixedFormatExportWithCode2) {
    struct Case {
        const char* script;
        AutomationOutcome outcome;
        const char* saves;
    } cases[] = {
        {"", AutomationOutcome::Converted, "Presentation.call SaveAs(\"OUT\", 32)\n"},
        {"fail SaveAs 32", AutomationOutcome::Converted,
         "Presentation.call SaveAs(\"OUT\", 32)\nPresentation.call ExportAsFixedFormat(\"OUT\", 2)\n"},
        {"unknown SaveAs", AutomationOutcome::Converted, "Presentation.call ExportAsFixedFormat(\"OUT\", 2)\n"},
        {"fail SaveAs\nfail ExportAsFixedFormat", AutomationOutcome::ExportFailed,
         "Presentation.call SaveAs(\"OUT\", 32)\nPresentation.call ExportAsFixedFormat(\"OUT\", 2)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        RemoveFile(output_);
        EXPECT_EQ(PowerPoint(c.script), c.outcome);
        EXPECT_EQ(Log(), std::string(kPowerPointStart) + c.saves + kPowerPointClose + kQuit);
        // Relies on the removal above; otherwise the last case would find the file of the one
        // before it.
        EXPECT_EQ(OutputWritten(), c.outcome == AutomationOutcome::Converted);
    }
}

TEST_F(OfficeAutomationTest, EachFailingPowerPointStepEndsTheSequenceAndStillQuits) {
    // Cuts the final Open line off kPowerPointStart, which leaves the text up to and including the
    // request for Presentations. That request is logged even when it fails.
    const std::string beforeOpen = std::string(kPowerPointStart).substr(0, std::string(kPowerPointStart).rfind("Presentations.call"));
    struct Case {
        const char* script;
        AutomationOutcome outcome;
        std::string log;
    } cases[] = {
        {"refuse-create", AutomationOutcome::CannotStart, "create refused\n"},
        {"fail Presentations", AutomationOutcome::ExportFailed, beforeOpen + kQuit},
        {"fail Open", AutomationOutcome::ExportFailed, std::string(kPowerPointStart) + "Presentations released\n" + kQuit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(PowerPoint(c.script), c.outcome);
        EXPECT_EQ(Log(), c.log);
        EXPECT_FALSE(OutputWritten());
    }
}

// A hung application (or one showing a dialog) holds the call in flight
// until the limit runs out or the job is cancelled; nothing is sent after
// that, not even Quit. Windows gives the call up at once; Wine 8 only when
// the server answers (it keeps waiting after the message filter cancels).
TEST_F(OfficeAutomationTest, AHungCallIsGivenUpAtTheLimitOrOnCancelAndNothingFollows) {
    using namespace std::chrono_literals;
    // Must match the seconds in the hang rules below and stay above the time limit, or the call
    // could be answered before it is given up.
    const auto hang = 8s;
    win32::AutomationLimits fewSeconds;
    fewSeconds.timeLimit = 5s;  // starting the server under Wine takes about one
    // Under Wine this is true whatever the time taken, so the duration is checked on Windows
    // alone.
    auto givenUpEarly = [&](std::chrono::steady_clock::time_point start) {
        return test::UnderWine() || std::chrono::steady_clock::now() - start < hang;
    };
    server_.Script("hang Open 8");
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(win32::WordToPdf(input_, output_, fewSeconds), AutomationOutcome::TimedOut);
    EXPECT_TRUE(givenUpEarly(start));
    // The server logs a call before it sleeps, so the hanging Open is already there. Just the
    // start of the log is compared; release lines after it are left open.
    EXPECT_EQ(Log().substr(0, std::string(kWordStart).size() + std::string(kWordOpen).size()),
              std::string(kWordStart) + kWordOpen);
    EXPECT_EQ(Log().find("Quit"), std::string::npos);

    server_.Script("hang SaveAs 8");
    EXPECT_EQ(win32::PowerPointToPdf(input_, output_, fewSeconds), AutomationOutcome::TimedOut);
    EXPECT_NE(Log().find("Presentation.call SaveAs(\"OUT\", 32)\n"), std::string::npos) << Log();
    // A SaveAs that fails leads to this export, but one that times out must not.
    EXPECT_EQ(Log().find("ExportAsFixedFormat"), std::string::npos);
    EXPECT_EQ(Log().find("Close"), std::string::npos);
    EXPECT_EQ(Log().find("Quit"), std::string::npos);

    // Cancelled once the export is in flight.
    CancelToken cancel;
    // No time limit is set here, so the default stays in force and the cancel is what ends the
    // call.
    win32::AutomationLimits cancellable;
    cancellable.cancel = &cancel;
    server_.Script("hang ExportAsFixedFormat 8");
    std::thread canceller([&] {
        // Waits for the export's line, which the server writes before it sleeps, so the cancel
        // arrives during the call. After 400 polls of 50 ms, about 20 seconds, it cancels anyway,
        // so a sequence that never reaches the export does not block the test.
        for (int k = 0; k < 400 && server_.Log().find("ExportAsFixedFormat") == std::string::npos; ++k)
            std::this_thread::sleep_for(50ms);
        cancel.Cancel();
    });
    start = std::chrono::steady_clock::now();
    // An ASSERT would return from the test on failure and destroy a thread not yet joined, which
    // terminates the process.
    EXPECT_EQ(win32::WordToPdf(input_, output_, cancellable), AutomationOutcome::Cancelled);
    EXPECT_TRUE(givenUpEarly(start));
    canceller.join();
    EXPECT_NE(Log().find("Document.call ExportAsFixedFormat(\"OUT\", 17)\n"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("SaveAs2"), std::string::npos);
    EXPECT_EQ(Log().find("Quit"), std::string::npos);
}

// The application would look for a relative path in its own folder.
TEST_F(OfficeAutomationTest, RelativePathsReachTheApplicationAbsolute) {
    // The current folder belongs to the whole process, so it is put back before the results are
    // checked. Windows also refuses to remove a folder that is still current, which the fixture's
    // destructor has to do.
    wchar_t previous[MAX_PATH];
    ::GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(::SetCurrentDirectoryW(win32::Wide(folder_).c_str()));
    server_.Script("");
    const AutomationOutcome word = win32::WordToPdf(u"in put.docx", u"0001.pdf");
    // Kept now because the next Script call deletes the log.
    const std::string wordLog = Log();
    server_.Script("");
    const AutomationOutcome powerPoint = win32::PowerPointToPdf(u"in put.docx", u"0001.pdf");
    ::SetCurrentDirectoryW(previous);
    EXPECT_EQ(word, AutomationOutcome::Converted);
    // IN and OUT replace full paths only, so finding them directly between the quotes shows that
    // the absolute path was sent.
    EXPECT_NE(wordLog.find("Documents.call Open(\"IN\")\nDocument.call ExportAsFixedFormat(\"OUT\", 17)"),
              std::string::npos)
        << wordLog;
    EXPECT_EQ(powerPoint, AutomationOutcome::Converted);
    EXPECT_NE(Log().find("Presentations.call Open(\"IN\", true, false, false)\nPresentation.call SaveAs(\"OUT\", 32)"),
              std::string::npos)
        << Log();
}

// A missing registration is told apart from a refused creation, which gives CannotStart in the
// tests above.
TEST_F(OfficeAutomationTest, WithNeitherApplicationRegisteredNothingIsStarted) {
    server_.Unregister();
    server_.Script("");
    EXPECT_EQ(win32::WordToPdf(input_, output_), AutomationOutcome::NotInstalled);
    EXPECT_EQ(win32::PowerPointToPdf(input_, output_), AutomationOutcome::NotInstalled);
    // A started server would have logged at least the creation or its refusal.
    EXPECT_EQ(Log(), "");
}

}  // namespace
}  // namespace quillet
