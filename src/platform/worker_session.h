#pragma once
// The conversion worker's session: what a job sets up on its thread before the
// first conversion and tears down after the last one.
//
// Converters that hold something for the whole job (the office helper process,
// for example) attach it to the current session as a SessionResource; the
// session destroys its resources, newest first, when it ends. What the system
// itself needs for a job (GDI+ on Windows) is started with the session. A session is
// bound to the thread that created it, so converters find it without being
// handed it through every call.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

class SessionResource {
public:
    virtual ~SessionResource() = default;
};

class WorkerSession {
public:
    // `jobFolder` is the job's private folder (with a trailing separator), or
    // empty when it could not be created.
    explicit WorkerSession(std::u16string jobFolder);
    ~WorkerSession();
    WorkerSession(const WorkerSession&) = delete;
    WorkerSession& operator=(const WorkerSession&) = delete;

    // The session of the calling thread, or null outside a job.
    static WorkerSession* Current();

    const std::u16string& JobFolder() const { return jobFolder_; }

    // The resource attached under `key`, or null.
    SessionResource* Find(std::string_view key) const;
    // Attaches (or replaces) the resource under `key`; the session owns it.
    SessionResource* Attach(std::string key, std::unique_ptr<SessionResource> resource);
    // Destroys the resource under `key` now, if there is one.
    void Release(std::string_view key);

private:
    std::u16string jobFolder_;
    std::vector<std::pair<std::string, std::unique_ptr<SessionResource>>> resources_;
    // What the system keeps running for the session (session_services.h),
    // started before the first resource and ended after the last.
    std::unique_ptr<SessionResource> services_;
    WorkerSession* previous_ = nullptr;
};

}  // namespace quillet
