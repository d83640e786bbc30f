#pragma once
// A time limit and the job's cancel request over the automation calls of one
// conversion.
//
// Calls to an out-of-process server are synchronous: a server that shows a
// dialog or hangs would hold the job for ever. While the watch lives it is
// the thread's COM message filter, and a ticker thread posts the waiting
// thread a message every 100 ms, so that COM asks the filter whether to go
// on waiting (MessagePending); past the limit, or once cancelled, the call
// in flight is given up (PENDINGMSG_CANCELCALL) and fails.
#include <windows.h>
#include <objidl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/cancel_token.h"

namespace quillet::win32 {

class CallWatch : public IMessageFilter {
public:
    enum class Ending { None, TimedOut, Cancelled };

    // Registers on the calling thread, which must be in a single-threaded
    // apartment.
    CallWatch(std::chrono::milliseconds limit, const CancelToken& cancel);
    ~CallWatch();
    CallWatch(const CallWatch&) = delete;
    CallWatch& operator=(const CallWatch&) = delete;

    // Why the calls are being given up, or None while they may go on.
    Ending Ended() const;

    // IMessageFilter (the object is not counted: it outlives its registration).
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    DWORD STDMETHODCALLTYPE HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) override;
    DWORD STDMETHODCALLTYPE RetryRejectedCall(HTASK, DWORD, DWORD) override;
    DWORD STDMETHODCALLTYPE MessagePending(HTASK, DWORD, DWORD) override;

private:
    void Tick();

    const std::chrono::steady_clock::time_point deadline_;
    const CancelToken& cancel_;
    const DWORD thread_;
    IMessageFilter* previous_ = nullptr;
    bool registered_ = false;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;  // guarded by mutex_
    std::thread ticker_;
};

}  // namespace quillet::win32
