#pragma once
// Registers the fake automation server (fake_automation_server.cpp) as the
// local server of "Word.Application" and "PowerPoint.Application" for the
// current user, with a script and a log file of the test's, and removes the
// registration again.
#include <string>

namespace quillet::test {

class FakeAutomationServer {
public:
    // `folder` (with a trailing separator) receives the script and the log.
    explicit FakeAutomationServer(std::wstring folder);
    ~FakeAutomationServer();
    FakeAutomationServer(const FakeAutomationServer&) = delete;
    FakeAutomationServer& operator=(const FakeAutomationServer&) = delete;

    // What fails in the next application started (the rules of
    // fake_automation_server.cpp, one a line); clears the log.
    void Script(const std::string& rules);
    // The lines the servers logged since the last Script call; empty when
    // none was started.
    std::string Log() const;
    // Removes both registrations (also done by the destructor).
    void Unregister();

private:
    std::wstring folder_;
};

}  // namespace quillet::test
