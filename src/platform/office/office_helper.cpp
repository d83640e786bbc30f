#include "platform/office/office_helper.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/office/helper_locator.h"
#include "platform/office/helper_memory.h"
#include "platform/office/office_profile.h"
#include "platform/utf.h"

extern char** environ;

namespace quillet {
namespace {

using namespace std::chrono;

constexpr auto kExitGrace = milliseconds(3000);
// LibreOffice grows by a few hundred megabytes a second at most: looked at
// this often, a helper passes its limit by little before it is stopped.
constexpr auto kMemoryCheckInterval = milliseconds(100);

// Everything the child needs, prepared before fork(): after it only
// async-signal-safe calls are allowed.
struct Launch {
    std::string exe;
    std::string workDir;
    std::vector<std::string> argStrings;
    std::vector<std::string> envStrings;
    std::vector<char*> argv;
    std::vector<char*> envp;
    bool keepStderr = false;
    bool isolateNetwork = true;
    std::string uidMap;  // "UID UID 1": this user stays who it is in its own namespace
    std::string gidMap;

    // Call once, when both string lists are complete. The pointers lead into those strings, so
    // adding to the lists or copying the struct afterwards would leave them pointing at the wrong
    // memory. The closing null entries are what execve needs to find the end of each list.
    void Seal() {
        for (std::string& s : argStrings) argv.push_back(s.data());
        argv.push_back(nullptr);
        for (std::string& s : envStrings) envp.push_back(s.data());
        envp.push_back(nullptr);
    }
};

// Drops the inherited temporary folder settings and adds one TMPDIR inside the helper's folder, so
// temporary files that honour it disappear with that folder.
std::vector<std::string> HelperEnvironment(const std::string& tmpDir) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry(*e);
        if (entry.starts_with("TMPDIR=") || entry.starts_with("TMP=") || entry.starts_with("TEMP="))
            continue;
        env.emplace_back(entry);
    }
    env.push_back("TMPDIR=" + tmpDir);
    return env;
}

// Writes `text` to a file of /proc (async-signal-safe calls only).
bool WriteProcFile(const char* path, const std::string& text) {
    int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

// Moves the child into a network namespace of its own, which has nothing but
// a loopback device that is down: no document can reach any address, not
// even a local one, nor ask a name server. Unprivileged users get one inside
// a user namespace of their own, in which they keep their user and group
// ids. Where the system allows no user namespaces the child stays where it
// is; LibreOffice's own settings then keep documents off the network.
void LeaveTheNetwork(const Launch& launch) {
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return;
    WriteProcFile("/proc/self/setgroups", "deny");
    WriteProcFile("/proc/self/uid_map", launch.uidMap);
    WriteProcFile("/proc/self/gid_map", launch.gidMap);
}

[[noreturn]] void RunChild(const Launch& launch, int socket, pid_t parent) {
    ::setpgid(0, 0);
    if (launch.isolateNetwork) LeaveTheNetwork(launch);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) _exit(127);
    // Park the socket above the target numbers first, so dup2 below always
    // makes fresh descriptors without close-on-exec.
    int high = ::fcntl(socket, F_DUPFD_CLOEXEC, 10);
    if (high < 0) _exit(127);
    if (::dup2(high, 3) < 0 || ::dup2(high, 4) < 0) _exit(127);
    int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        ::dup2(null, 0);
        ::dup2(null, 1);
        if (!launch.keepStderr) ::dup2(null, 2);
    }
    ::close_range(5, ~0U, 0);
    if (::chdir(launch.workDir.c_str()) != 0) _exit(127);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(launch.exe.c_str(), launch.argv.data(), launch.envp.data());
    _exit(127);
}

// Keeps a lone "/", which would otherwise become an empty path.
std::string StripSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::unique_ptr<OfficeHelper> OfficeHelper::Start(const OfficeInstallation& installation,
                                                  const std::string& parentFolder,
                                                  const CancelToken& cancel, const OfficeHelperOptions& options) {
    std::string exe = LocateOfficeHelper();
    if (exe.empty() || installation.programDir.empty()) return nullptr;
    std::unique_ptr<OfficeHelper> helper(new OfficeHelper());
    std::u16string folder = MakePrivateFolder(FromUtf8(parentFolder), u"office-");
    if (folder.empty()) return nullptr;
    helper->folder_ = StripSlash(ToUtf8(folder));
    // The helper works in its own folder and is given file URLs: both need an
    // absolute path, and the temporary folder may be named relatively.
    if (helper->folder_[0] != '/') {
        char cwd[4096];
        if (!::getcwd(cwd, sizeof cwd)) {
            RemoveTree(folder);
            return nullptr;
        }
        helper->folder_ = std::string(cwd) + "/" + helper->folder_;
    }
    // One profile for LibreOfficeKit, one for LibreOffice's own conversion of
    // the documents the kit cannot load: two processes never share a profile.
    std::string profile = helper->folder_ + "/profile";
    std::string fallbackProfile = helper->folder_ + "/profile-soffice";
    std::string tmp = helper->folder_ + "/tmp";
    helper->workFolder_ = helper->folder_ + "/work";
    const OfficeRegistry registry = ReadOfficeRegistry(installation.programDir);
    if (::mkdir(profile.c_str(), 0700) != 0 || ::mkdir(fallbackProfile.c_str(), 0700) != 0 ||
        ::mkdir(tmp.c_str(), 0700) != 0 || ::mkdir(helper->workFolder_.c_str(), 0700) != 0 ||
        !WriteOfficeProfile(profile, registry) || !WriteOfficeProfile(fallbackProfile, registry)) {
        RemoveTree(folder);
        return nullptr;
    }

    Launch launch;
    launch.exe = exe;
    launch.workDir = helper->workFolder_;
    launch.argStrings = {exe, installation.programDir, FileUrl(profile), FileUrl(fallbackProfile)};
    launch.envStrings = HelperEnvironment(tmp);
    launch.keepStderr = ::getenv("QUILLET_OFFICE_DEBUG") != nullptr;
    launch.isolateNetwork = options.network == HelperNetwork::None;
    launch.uidMap = std::to_string(::geteuid()) + " " + std::to_string(::geteuid()) + " 1";
    launch.gidMap = std::to_string(::getegid()) + " " + std::to_string(::getegid()) + " 1";
    launch.Seal();

    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
        RemoveTree(folder);
        return nullptr;
    }
    pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid == 0) RunChild(launch, sockets[1], parent);
    ::close(sockets[1]);
    if (pid < 0) {
        ::close(sockets[0]);
        RemoveTree(folder);
        return nullptr;
    }
    ::setpgid(pid, pid);  // also here, so a kill of the group cannot race the child
    helper->pid_ = pid;
    helper->memoryLimit_ = OfficeHelperMemoryLimit(options.sideBySide);
    helper->requestFd_ = sockets[0];
    helper->replyFd_ = sockets[0];
    if (!helper->WaitReady(cancel)) return nullptr;  // the destructor cleans up
    return helper;
}

// The first message must be "ready"; "failed", a timeout, a cancellation or a closed socket all
// end in Kill. Bytes that arrive after the message stay in reader_ for the first Call.
bool OfficeHelper::WaitReady(const CancelToken& cancel) {
    office::Message reply;
    auto deadline = steady_clock::now() + OfficeRequestTimeLimit();
    if (office::ReadMessage(replyFd_, reader_, reply, deadline, cancel) != office::ReadResult::Ok ||
        reply.empty() || reply[0] != "ready") {
        Kill();
        return false;
    }
    return true;
}

// One counter serves all prefixes and goes up before each use, so a helper does not hand out the
// same name twice.
std::string OfficeHelper::NewWorkPath(const std::string& prefix) {
    return workFolder_ + "/" + prefix + std::to_string(++nextName_);
}

OfficeHelper::CallResult OfficeHelper::Call(const office::Message& request, office::Message& reply,
                                            const CancelToken& cancel) {
    if (!Alive()) return CallResult::Failed;
    const auto deadline = steady_clock::now() + OfficeRequestTimeLimit();
    if (!office::WriteMessage(requestFd_, request)) {
        Kill();
        return CallResult::Failed;
    }
    // The reply is waited for in slices, between which the helper's memory
    // is looked at.
    for (;;) {
        const auto slice = std::min(deadline, steady_clock::now() + kMemoryCheckInterval);
        const office::ReadResult read = office::ReadMessage(replyFd_, reader_, reply, slice, cancel);
        if (read == office::ReadResult::Ok && !reply.empty()) return CallResult::Ok;
        if (read == office::ReadResult::TimedOut && steady_clock::now() < deadline) {
            if (ResidentMemoryWithChildren(pid_) <= memoryLimit_) continue;
            Kill();
            return CallResult::TooLarge;
        }
        Kill();
        if (read == office::ReadResult::TimedOut) return CallResult::TimedOut;
        if (read == office::ReadResult::Cancelled) return CallResult::Cancelled;
        return CallResult::Failed;
    }
}

// May be called again: the pid, descriptors and folder are reset as they are released, so a second
// call finds nothing to do.
void OfficeHelper::Kill() {
    if (pid_ > 0) {
        // The helper leads its group: the group's pid stays reserved until the
        // leader is reaped, so killing the group first cannot hit a stranger.
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
        // Reaping frees the pid for reuse, so it has to follow both signals. The wait is repeated
        // when a signal interrupts it.
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
    if (requestFd_ >= 0) ::close(requestFd_);
    requestFd_ = replyFd_ = -1;
    // Removed only after the helper has been reaped, so that it cannot add files during the
    // removal.
    if (!folder_.empty()) RemoveTree(FromUtf8(folder_));
    folder_.clear();
}

// Asks for an orderly exit first, then leaves the reaping and the folder to Kill, whether or not
// the helper went in time.
OfficeHelper::~OfficeHelper() {
    if (pid_ > 0 && office::WriteMessage(requestFd_, {"exit"})) {
        // Let it leave on its own for a moment, without reaping it yet.
        auto deadline = steady_clock::now() + kExitGrace;
        while (steady_clock::now() < deadline) {
            siginfo_t info{};
            // WNOWAIT leaves the ended helper unreaped, which keeps its pid reserved for Kill's
            // group signal. With WNOHANG the call also returns 0 while the helper still runs;
            // si_pid then stays 0, hence the second test.
            if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid == pid_)
                break;
            std::this_thread::sleep_for(milliseconds(5));
        }
    }
    Kill();
}

}  // namespace quillet
