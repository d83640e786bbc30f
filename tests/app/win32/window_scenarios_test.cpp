// The scenarios both windows must pass (window/window_scenarios.h), run
// against the Win32 window in the test's own process, with the program's
// message loop step run by the test.
#include <gtest/gtest.h>

#include "window/window_scenarios.h"
#include "window_fixture.h"

using namespace quillet;
using namespace quillet::test;

namespace {

// Lets the shared scenarios work the fixture's window through WindowDriver. Its ModalWatcher
// answers message boxes from inside their own modal loops, so a call that brings one up still
// returns. The watcher registers itself in a single static pointer, so one driver may exist at a
// time.
class Win32Driver : public WindowDriver {
public:
    explicit Win32Driver(WindowTest& test) : test_(test) {}

    void Open(const std::vector<std::u16string>& files, const JobOptions& options) override {
        settings_.files = files;
        settings_.options = options;
        // The fixture passes on a pointer to the settings, so they are a member and not a local of
        // this call.
        test_.OpenWindow(settings_);
    }
    void Click(int control) override {
        // Reset before the click, so that WaitForProgress counts reports from this click on.
        test_.progressSeen = 0;
        ::SendMessageW(::GetDlgItem(test_.window, control), BM_CLICK, 0, 0);
    }
    // Through the dialog keys of the message loop, as the key would come.
    void PressEscape() override {
        // Posted, because IsDialogMessageW sees just what the loop takes from the queue; a sent
        // key would go straight to the button and bypass it.
        HWND target = ::GetDlgItem(test_.window, scenario::kConvert);
        ::PostMessageW(target, WM_KEYDOWN, VK_ESCAPE, 0);
        ::PostMessageW(target, WM_KEYUP, VK_ESCAPE, 0);
        test_.Pump();
    }
    // Sent, so a question raised by the close has been answered by the time this returns.
    void RequestClose() override { ::SendMessageW(test_.window, WM_CLOSE, 0, 0); }
    void AnswerQuestionsWith(bool yes) override { watcher_.answerYes = yes; }
    bool WaitForProgress(int count) override {
        // Ends at the report that reaches `count`; later ones stay queued.
        return test_.PumpUntil([&] { return test_.progressSeen >= count; });
    }
    bool WaitUntil(const std::function<bool()>& done) override { return test_.PumpUntil(done); }
    std::vector<ScenarioBox> Boxes() override {
        std::vector<ScenarioBox> boxes;
        for (const SeenBox& box : watcher_.Seen()) boxes.push_back({box.caption, box.text});
        return boxes;
    }
    bool Busy() override {
        // A scenario may have closed the window; it then counts as not busy.
        const win32::MainWindow* main = WindowOpen() ? win32::MainWindow::Of(test_.window) : nullptr;
        return main && main->Busy();
    }
    bool WindowOpen() override { return ::IsWindow(test_.window) != 0; }
    std::u16string ControlText(int control) override { return TextOf(::GetDlgItem(test_.window, control)); }
    // Qualified, since plain Rows would name this member.
    std::vector<std::u16string> Rows() override { return test::Rows(::GetDlgItem(test_.window, 1001)); }
    // The row selected, as the right click does, then the menu's command as
    // the menu reports it when an item is chosen.
    void ChooseFromListMenu(int row, int command) override {
        // LB_SETSEL adds to the selection, so all rows are cleared first with index -1.
        HWND list = ::GetDlgItem(test_.window, 1001);
        ::SendMessageW(list, LB_SETSEL, FALSE, -1);
        ::SendMessageW(list, LB_SETSEL, TRUE, row);
        ::SendMessageW(test_.window, WM_COMMAND, MAKEWPARAM(command, 0), 0);
        test_.Pump();
    }

private:
    // The fixture outlives the driver, which is a local of the test body. The hook is therefore
    // gone before TearDown destroys the window.
    WindowTest& test_;
    AppSettings settings_;
    ModalWatcher watcher_;
};

std::string Report(const std::vector<std::string>& failures) {
    std::string text;
    for (const std::string& failure : failures) text += failure + "; ";
    return text;
}

}  // namespace

using WindowScenarios = WindowTest;

TEST_F(WindowScenarios, EscapeCancelsALongJob) {
    Win32Driver driver(*this);
    // Scenarios return their failures as text, with an empty list for a pass.
    const auto failures = EscapeCancelsALongJob(driver, folder);
    EXPECT_TRUE(failures.empty()) << Report(failures);
}

TEST_F(WindowScenarios, SlashInMergeNameIsRefused) {
    Win32Driver driver(*this);
    const auto failures = SlashInMergeNameIsRefused(driver, folder);
    EXPECT_TRUE(failures.empty()) << Report(failures);
}

TEST_F(WindowScenarios, TheMenuPutsTheListInNaturalOrder) {
    Win32Driver driver(*this);
    const auto failures = TheMenuPutsTheListInNaturalOrder(driver, folder);
    EXPECT_TRUE(failures.empty()) << Report(failures);
}

TEST_F(WindowScenarios, AnOutputFolderTakesTheResults) {
    Win32Driver driver(*this);
    const auto failures = AnOutputFolderTakesTheResults(driver, folder);
    EXPECT_TRUE(failures.empty()) << Report(failures);
}

// If the window is closed by the end, TearDown's IsWindow check passes over it.
TEST_F(WindowScenarios, ClosingDuringAJobAsksFirst) {
    Win32Driver driver(*this);
    const auto failures = ClosingDuringAJobAsksFirst(driver, folder);
    EXPECT_TRUE(failures.empty()) << Report(failures);
}
