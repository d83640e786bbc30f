// The guard's table of views and its SIGBUS handler. The handler takes no
// lock and calls only what a signal handler may: it reads the table through
// each slot's sequence number (odd while the slot is being written), maps
// zero pages with the raw system call, and at most restores the default
// action and raises the signal again.
#include "platform/mapping_guard.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>

namespace quillet::mapping_guard {
namespace {

struct Slot {
    std::atomic<bool> taken{false};
    std::atomic<std::uint64_t> sequence{0};
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};  // a page boundary
    std::atomic<bool> failed{false};
};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free && std::atomic<std::uintptr_t>::is_always_lock_free &&
              std::atomic<bool>::is_always_lock_free);

// Far more views than a merge maps at once (one per thread preparing an input).
constexpr std::size_t kSlots = 256;
Slot slots[kSlots];
struct sigaction previous;
std::uintptr_t pageSize = 4096;
bool installed = false;
std::once_flag installOnce;

// The system call that maps with six arguments (32-bit systems have an
// older SYS_mmap that takes them in memory).
#ifdef SYS_mmap2
constexpr long kMapCall = SYS_mmap2;
#else
constexpr long kMapCall = SYS_mmap;
#endif

// Only the thread that took the slot writes it.
void WriteRange(Slot& slot, std::uintptr_t begin, std::uintptr_t end) {
    const std::uint64_t sequence = slot.sequence.load(std::memory_order_relaxed);
    slot.sequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    slot.begin.store(begin, std::memory_order_relaxed);
    slot.end.store(end, std::memory_order_relaxed);
    slot.sequence.store(sequence + 2, std::memory_order_release);
}

// The slot whose view holds `address`, or null.
Slot* SlotHolding(std::uintptr_t address) {
    for (Slot& slot : slots) {
        const std::uint64_t before = slot.sequence.load(std::memory_order_acquire);
        const std::uintptr_t begin = slot.begin.load(std::memory_order_relaxed);
        const std::uintptr_t end = slot.end.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if ((before & 1) != 0 || slot.sequence.load(std::memory_order_relaxed) != before) continue;
        if (address >= begin && address < end) return &slot;
    }
    return nullptr;
}

// What the signal would have done without the guard.
void PassOn(int signal, siginfo_t* info, void* context) {
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction) {
        previous.sa_sigaction(signal, info, context);
        return;
    }
    if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
        return;
    }
    // The default action (an ignored SIGBUS would only come back): it ends
    // the process once this handler returns.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

void OnBusError(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    // si_code > 0: a fault of this thread's own read, not a signal someone sent.
    if (info && info->si_code > 0) {
        const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
        if (Slot* slot = SlotHolding(address)) {
            // The file is shorter than the view: its bytes from here on are
            // gone. The rest of the view becomes zero pages of its own, in
            // place, so this read and any later one go on.
            const std::uintptr_t from = address & ~(pageSize - 1);
            const std::uintptr_t end = slot->end.load(std::memory_order_relaxed);
            const long made = ::syscall(kMapCall, from, end - from, PROT_READ,
                                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
            if (made != -1) {
                slot->failed.store(true, std::memory_order_relaxed);
                errno = savedErrno;
                return;
            }
        }
    }
    errno = savedErrno;
    PassOn(signal, info, context);
}

void Install() {
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page > 0) pageSize = static_cast<std::uintptr_t>(page);
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    sigemptyset(&action.sa_mask);
    installed = ::sigaction(SIGBUS, &action, &previous) == 0;
}

// The slot of a view this thread guards.
Slot* SlotOf(const void* view) {
    const auto begin = reinterpret_cast<std::uintptr_t>(view);
    for (Slot& slot : slots)
        if (slot.taken.load(std::memory_order_acquire) && slot.begin.load(std::memory_order_relaxed) == begin)
            return &slot;
    return nullptr;
}

}  // namespace

bool Guard(const void* view, std::size_t size) {
    std::call_once(installOnce, Install);
    if (!installed || !view || size == 0) return false;
    const auto begin = reinterpret_cast<std::uintptr_t>(view);
    const std::uintptr_t end = begin + ((size + pageSize - 1) & ~(pageSize - 1));
    for (Slot& slot : slots) {
        bool free = false;
        if (!slot.taken.compare_exchange_strong(free, true, std::memory_order_acquire)) continue;
        slot.failed.store(false, std::memory_order_relaxed);
        WriteRange(slot, begin, end);
        return true;
    }
    return false;
}

bool Failed(const void* view) {
    const Slot* slot = SlotOf(view);
    return slot && slot->failed.load(std::memory_order_relaxed);
}

void Release(const void* view) {
    Slot* slot = SlotOf(view);
    if (!slot) return;
    WriteRange(*slot, 0, 0);
    slot->taken.store(false, std::memory_order_release);
}

}  // namespace quillet::mapping_guard
