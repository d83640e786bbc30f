/*
 * Gives up the blocking COM calls of one thread once a deadline passes or a token is cancelled.
 * The constructor registers the object as message filter and starts the ticker; its posts wake
 * COM, which calls the filter methods on the registering thread, and these ask Ended() what to
 * answer. Construct and destroy it on the same thread, because a message filter belongs to the
 * thread that registered it.
 */
#include "platform/win32/office/call_watch.h"

namespace quillet::win32 {

CallWatch::CallWatch(std::chrono::milliseconds limit, const CancelToken& cancel)
    : deadline_(std::chrono::steady_clock::now() + limit), cancel_(cancel), thread_(::GetCurrentThreadId()) {
    registered_ = SUCCEEDED(::CoRegisterMessageFilter(this, &previous_));
    ticker_ = std::thread([this] { Tick(); });
}

CallWatch::~CallWatch() {
    {
        // Set under the lock, so that the ticker cannot test stopping_, miss the notify and sleep
        // through another interval.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stop_.notify_all();
    ticker_.join();
    if (registered_) {
        IMessageFilter* ours = nullptr;
        ::CoRegisterMessageFilter(previous_, &ours);
    }
    if (previous_) previous_->Release();
    MSG message;  // the ticks nobody took
    while (::PeekMessageW(&message, nullptr, WM_NULL, WM_NULL, PM_REMOVE)) {
    }
}

void CallWatch::Tick() {
    std::unique_lock lock(mutex_);
    while (!stop_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stopping_; }))
        ::PostThreadMessageW(thread_, WM_NULL, 0, 0);
}

CallWatch::Ending CallWatch::Ended() const {
    // Cancellation is tested first: a job both cancelled and past its deadline reports Cancelled.
    if (cancel_.IsCancelled()) return Ending::Cancelled;
    if (std::chrono::steady_clock::now() >= deadline_) return Ending::TimedOut;
    return Ending::None;
}

HRESULT CallWatch::QueryInterface(REFIID iid, void** out) {
    if (iid == IID_IUnknown || iid == IID_IMessageFilter) {
        *out = static_cast<IMessageFilter*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

DWORD CallWatch::HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) { return SERVERCALL_ISHANDLED; }

// A busy application (one still starting, or in a modal state) rejects calls
// for a while: they are retried every 100 ms until the watch ends.
DWORD CallWatch::RetryRejectedCall(HTASK, DWORD, DWORD rejectType) {
    if (rejectType == SERVERCALL_RETRYLATER && Ended() == Ending::None) return 100;
    // COM takes -1 as giving the call up, and 100 or more as the milliseconds to wait before
    // retrying.
    return static_cast<DWORD>(-1);
}

DWORD CallWatch::MessagePending(HTASK, DWORD, DWORD) {
    return Ended() == Ending::None ? PENDINGMSG_WAITDEFPROCESS : PENDINGMSG_CANCELCALL;
}

}  // namespace quillet::win32
