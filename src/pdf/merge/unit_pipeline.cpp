#include "pdf/merge/unit_pipeline.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <system_error>

#include "pdf/merge/input_stage.h"
#include "platform/files.h"
#include "platform/mapped_file.h"

namespace quillet {

UnitPipeline::UnitPipeline(const std::vector<std::u16string>& paths, const std::vector<std::u16string>& titles,
                           Settings settings, const CancelToken& cancel)
    : paths_(paths),
      titles_(titles),
      settings_(std::move(settings)),
      cancel_(cancel),
      slots_(paths.size()),
      maxHeldFiles_(InputFilesToKeepOpen() / 2) {
    std::size_t count = settings_.threads;
    if (count == 0) count = std::max(1u, std::thread::hardware_concurrency());
    count = std::min({count, kMaxThreads, paths.size()});
    if (paths.size() <= 1) count = 0;
    for (std::size_t i = 0; i < count; ++i) {
        try {
            threads_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            break;  // fewer threads, or none: Take builds what no thread took
        }
    }
}

UnitPipeline::~UnitPipeline() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

namespace {

// What preparing the input is expected to hold at its peak: a file that is
// read is held whole, beside the unit growing to about its size and the
// objects being copied; a mapped file is paged in where it is parsed.
std::size_t ExpectedWorkingSet(const std::u16string& path) {
    const std::uint64_t size = RegularFileSize(path);
    const std::uint64_t expected = size < MappedFile::kMapFromBytes ? 4 * size : 2 * size;
    return expected > SIZE_MAX ? SIZE_MAX : static_cast<std::size_t>(expected);
}

// Each thread frees into its own malloc arena, which keeps what it freed:
// without handing it back, the peak of every thread's largest input would
// add up, however few inputs are in flight at once.
constexpr std::size_t kTrimAfterBytes = std::size_t{1} << 20;

void ReturnFreedMemory() {
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
}

}  // namespace

MergeUnit UnitPipeline::Build(std::size_t index) const {
    if (settings_.beforeInput) settings_.beforeInput(index);
    const std::u16string& title = index < titles_.size() ? titles_[index] : std::u16string();
    std::function<void()> afterOpen;
    if (settings_.afterOpen) afterOpen = [this, index] { settings_.afterOpen(index); };
    return BuildMergeUnit(paths_[index], title, settings_.debug, settings_.spillFolder, afterOpen);
}

// Whether input `index` may start now (the caller holds the lock).
bool UnitPipeline::MayStart(std::size_t index) const {
    const std::size_t inFlight = heldBytes_ + building_;
    if (index == wanted_ || inFlight == 0) return true;
    return inFlight + slots_[index].expected <= kInFlightBudgetBytes && heldFiles_ < maxHeldFiles_;
}

// Inputs start strictly in input order, so the one the combine stage needs
// next is never kept waiting by later ones that happened to fit the budget.
void UnitPipeline::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stopping_ || nextToBuild_ >= slots_.size() || cancel_.IsCancelled()) return;
        const std::size_t index = nextToBuild_;
        Slot& slot = slots_[index];
        if (!slot.estimated) {
            lock.unlock();
            const std::size_t expected = ExpectedWorkingSet(paths_[index]);
            lock.lock();
            slot.expected = expected;
            slot.estimated = true;
            continue;  // another thread may have taken the input meanwhile
        }
        if (!MayStart(index)) {
            changed_.wait(lock);
            continue;
        }
        ++nextToBuild_;
        const std::size_t expected = slot.expected;
        building_ += expected;
        lock.unlock();
        std::optional<MergeUnit> unit;
        bool failed = false;
        try {
            unit.emplace(Build(index));
        } catch (...) {
            failed = true;
        }
        const std::size_t held = unit ? unit->objects.HeldBytes() + unit->features.ApproximateBytes() : 0;
        const bool keepsFileOpen = unit && unit->objects.KeepsFileOpen();
        if (expected >= kTrimAfterBytes) ReturnFreedMemory();
        lock.lock();
        building_ -= expected;
        slot.unit = std::move(unit);
        slot.failed = failed;
        slot.heldBytes = held;
        slot.keepsFileOpen = keepsFileOpen;
        heldBytes_ += held;
        heldFiles_ += keepsFileOpen ? 1 : 0;
        changed_.notify_all();
    }
}

MergeUnit UnitPipeline::Take(std::size_t index) {
    std::unique_lock lock(mutex_);
    wanted_ = index;
    changed_.notify_all();  // a thread held back by the budget may start this input now
    if (threads_.empty() || nextToBuild_ <= index) {
        // No thread has started it: build it here.
        if (nextToBuild_ <= index) nextToBuild_ = index + 1;
        lock.unlock();
        return Build(index);
    }
    Slot& slot = slots_[index];
    changed_.wait(lock, [&] { return slot.unit.has_value() || slot.failed; });
    heldBytes_ -= slot.heldBytes;
    heldFiles_ -= slot.keepsFileOpen ? 1 : 0;
    changed_.notify_all();
    std::optional<MergeUnit> unit = std::move(slot.unit);
    slot.unit.reset();
    const bool failed = !unit;
    lock.unlock();
    if (failed) return Build(index);
    return std::move(*unit);
}

}  // namespace quillet
