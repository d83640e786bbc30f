/*
 * Keeps the sessions of a thread as a chain: each new one remembers the session that was current,
 * takes its place and puts it back when it ends. Sessions must therefore end on their own thread,
 * in the reverse order of their creation. Resources sit in a vector in order of attachment and are
 * searched by key from the front.
 */
#include "platform/worker_session.h"

#include "platform/session_services.h"

namespace quillet {
namespace {
thread_local WorkerSession* currentSession = nullptr;
}

WorkerSession::WorkerSession(std::u16string jobFolder)
    : jobFolder_(std::move(jobFolder)), services_(StartSessionServices()), previous_(currentSession) {
    currentSession = this;
}

// The current pointer is restored last, so resources can still reach this session through
// Current() while they are being destroyed.
WorkerSession::~WorkerSession() {
    while (!resources_.empty()) resources_.pop_back();
    services_.reset();
    currentSession = previous_;
}

WorkerSession* WorkerSession::Current() { return currentSession; }

SessionResource* WorkerSession::Find(std::string_view key) const {
    for (const auto& [k, r] : resources_)
        if (k == key) return r.get();
    return nullptr;
}

SessionResource* WorkerSession::Attach(std::string key, std::unique_ptr<SessionResource> resource) {
    // Releasing first keeps keys unique. A replaced resource moves to the end and so counts as the
    // newest.
    Release(key);
    resources_.emplace_back(std::move(key), std::move(resource));
    return resources_.back().second.get();
}

void WorkerSession::Release(std::string_view key) {
    for (auto it = resources_.begin(); it != resources_.end(); ++it) {
        if (it->first == key) {
            resources_.erase(it);
            return;
        }
    }
}

}  // namespace quillet
