/*
 * Routes class lookups to the most recently installed ScopedAutomationRegistry, or to the
 * LibreOffice backend when none is installed.
 */
#include "platform/office/automation_registry.h"

#include <atomic>

namespace quillet {
namespace {
std::atomic<ScopedAutomationRegistry*> installed{nullptr};
}

std::shared_ptr<AutomationClass> FindAutomationClass(std::u16string_view progId) {
    if (ScopedAutomationRegistry* registry = installed.load()) {
        auto it = registry->Entries().find(progId);
        return it == registry->Entries().end() ? nullptr : it->second;
    }
    return FindLibreOfficeClass(progId);
}

ScopedAutomationRegistry::ScopedAutomationRegistry(Classes classes)
    : classes_(std::move(classes)), previous_(installed.exchange(this)) {}

// Puts back the registry that was active before, so nested registries must be destroyed in reverse
// order of construction.
ScopedAutomationRegistry::~ScopedAutomationRegistry() { installed.store(previous_); }

}  // namespace quillet
