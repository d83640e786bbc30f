#pragma once
// Word and PowerPoint driven through their automation servers,
// "Word.Application" and "PowerPoint.Application": each call creates its
// own instance as a local server, opens the one input, has it saved or
// exported as PDF at `output`, closes it and tells the application to quit.
// Only the application's reported success of the save or export decides.
// Both paths are handed to the application absolute.
//
// The calling thread must be in a single-threaded COM apartment
// (ComApartment). Document macros never run: the application's
// AutomationSecurity is set to "force disable" before anything is opened.
#include <chrono>
#include <string_view>

#include "platform/cancel_token.h"

namespace quillet::win32 {

enum class AutomationOutcome {
    Converted,
    NotInstalled,  // the program identifier is not registered
    CannotStart,   // the application object cannot be created
    ExportFailed,  // the collection, Open, or every save and export call failed
    TimedOut,      // the time limit ran out before the export succeeded
    Cancelled,     // the job was cancelled before the export succeeded
};

// The limit covers the whole conversion, start of the application included.
// Once it has run out or the job is cancelled, the call in flight fails and
// no further request is sent (not even Quit, which a hung application would
// not answer either); the references are still released.
struct AutomationLimits {
    std::chrono::milliseconds timeLimit{std::chrono::seconds(120)};
    const CancelToken* cancel = &NeverCancelled();
};

AutomationOutcome WordToPdf(std::u16string_view input, std::u16string_view output,
                            const AutomationLimits& limits = {});
AutomationOutcome PowerPointToPdf(std::u16string_view input, std::u16string_view output,
                                  const AutomationLimits& limits = {});

// The calling thread in a single-threaded apartment for as long as the
// object lives. A thread already in an apartment stays in it (a
// multithreaded one can make the same calls).
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool entered_ = false;
};

}  // namespace quillet::win32
