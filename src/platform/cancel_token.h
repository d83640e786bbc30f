#pragma once
// A request to stop a running job, set from another thread or from a signal
// handler and checked by the job at its safe points (between files, between
// merge inputs, during long writes and while waiting for an office request).
#include <atomic>

namespace quillet {

class CancelToken {
public:
    // Safe to call from a signal handler: one lock-free atomic store.
    void Cancel() noexcept { cancelled_.store(true, std::memory_order_relaxed); }
    bool IsCancelled() const noexcept { return cancelled_.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> cancelled_{false};
    static_assert(std::atomic<bool>::is_always_lock_free);
};

// For callers that have no job to cancel: never cancelled.
inline const CancelToken& NeverCancelled() {
    static const CancelToken token;
    return token;
}

}  // namespace quillet
