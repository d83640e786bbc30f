#pragma once
// Program identifiers ("Word.Application", …) and the classes behind them.
//
// FindAutomationClass stands in for looking a program identifier up in the
// system's registry: null means nothing is registered under it. The class then
// creates application objects; a null object means the application could not
// be started. By default the LibreOffice backend answers; tests install their
// own classes with ScopedAutomationRegistry.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/office/automation.h"

namespace quillet {

class AutomationClass {
public:
    virtual ~AutomationClass() = default;
    virtual std::shared_ptr<Dispatch> CreateInstance() = 0;
};

std::shared_ptr<AutomationClass> FindAutomationClass(std::u16string_view progId);

// While it lives, FindAutomationClass answers only from `classes` (a program
// identifier that is not in it counts as not registered). Not thread-safe
// against concurrent exports; meant for tests.
class ScopedAutomationRegistry {
public:
    using Classes = std::map<std::u16string, std::shared_ptr<AutomationClass>, std::less<>>;
    explicit ScopedAutomationRegistry(Classes classes);
    ~ScopedAutomationRegistry();
    ScopedAutomationRegistry(const ScopedAutomationRegistry&) = delete;
    ScopedAutomationRegistry& operator=(const ScopedAutomationRegistry&) = delete;

    const Classes& Entries() const { return classes_; }

private:
    Classes classes_;
    ScopedAutomationRegistry* previous_;
};

// The LibreOffice backend's answer for `progId` (defined with the backend).
std::shared_ptr<AutomationClass> FindLibreOfficeClass(std::u16string_view progId);

}  // namespace quillet
