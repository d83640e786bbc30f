#pragma once
// One running quillet-office helper process, seen from the program.
//
// The helper runs in its own process group with a private folder (its
// LibreOffice profiles, its TMPDIR and the working copies of documents), and
// without network where the system allows that. Every
// request has a time limit and can be cancelled; when the limit passes, the
// request is cancelled or the helper dies, the whole group is killed (any
// LibreOffice it started with it), the folder removed and the helper counts as
// dead. The same happens when its resident memory passes its limit while it
// works. Ending the helper (destruction) does the same after asking it to
// exit.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/cancel_token.h"
#include "platform/office_time_limit.h"
#include "platform/office/helper_protocol.h"
#include "platform/office/office_install.h"

namespace quillet {

// The network a helper sees: none (a namespace of its own, where the system
// allows one), or the system's, only for tests of the defences that do not
// rely on the namespace.
enum class HelperNetwork { None, System };

struct OfficeHelperOptions {
    HelperNetwork network = HelperNetwork::None;
    // How many helpers of the job run side by side: they share the available
    // memory (see OfficeHelperMemoryLimit).
    int sideBySide = 1;
};

class OfficeHelper {
public:
    // Starts a helper whose private folder is made inside `parentFolder`
    // (a native path). Null when it cannot be started or the start was
    // cancelled, with nothing left.
    static std::unique_ptr<OfficeHelper> Start(const OfficeInstallation& installation,
                                               const std::string& parentFolder,
                                               const CancelToken& cancel = NeverCancelled(),
                                               const OfficeHelperOptions& options = {});
    ~OfficeHelper();
    OfficeHelper(const OfficeHelper&) = delete;
    OfficeHelper& operator=(const OfficeHelper&) = delete;

    bool Alive() const { return pid_ > 0; }
    pid_t ProcessId() const { return pid_; }
    // The folder for working copies (native path, no trailing slash).
    const std::string& WorkFolder() const { return workFolder_; }
    // A fresh name in the work folder: prefix and a running number.
    std::string NewWorkPath(const std::string& prefix);

    enum class CallResult { Ok, TimedOut, Cancelled, TooLarge, Failed };
    // Sends `request` and waits for its reply within the time limit, while
    // the helper (with what it started) stays within its memory limit.
    // Anything but Ok (a timeout, a cancel request, too much memory, a broken
    // pipe or a garbled reply) kills the helper.
    CallResult Call(const office::Message& request, office::Message& reply,
                    const CancelToken& cancel = NeverCancelled());

private:
    OfficeHelper() = default;
    bool WaitReady(const CancelToken& cancel);
    void Kill();

    pid_t pid_ = -1;
    std::uint64_t memoryLimit_ = 0;
    int requestFd_ = -1;
    int replyFd_ = -1;
    std::string folder_;
    std::string workFolder_;
    unsigned long nextName_ = 0;
    office::MessageReader reader_;
};

}  // namespace quillet
