#pragma once
// Builds the units of a merge's inputs on a fixed pool of threads, ahead of
// the combine stage, and hands them out in input order.
//
// The pool is made once per merge: as many threads as the machine has
// processors, at most kMaxThreads, none for a single input (its unit is
// built when it is asked for). Threads start the inputs strictly in input
// order.
//
// Memory in flight is bounded: the units waiting for the combine stage (what
// they hold) and the inputs being prepared (what they are expected to hold:
// a few times the file's size) together stay under kInFlightBudgetBytes, and
// the waiting units keep at most half of InputFilesToKeepOpen() files open.
// A thread whose input does not fit waits, unless nothing else is in flight
// or the combine stage waits for that very input, so an input of any size
// always proceeds. Units never depend on one another, so the merge's output
// is the same whatever the number of threads and their timing.
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pdf/merge/merge_unit.h"
#include "platform/cancel_token.h"

namespace quillet {

class UnitPipeline {
public:
    static constexpr std::size_t kMaxThreads = 8;
    static constexpr std::size_t kInFlightBudgetBytes = std::size_t{8} << 20;

    struct Settings {
        bool debug = false;
        // Threads of the pool; 0 for the machine's processors, at most kMaxThreads.
        std::size_t threads = 0;
        // Called on the building thread before each input's unit is built
        // (tests use it to disturb the timing).
        std::function<void(std::size_t)> beforeInput;
        // Called once the input's document is open, before its pages are read.
        std::function<void(std::size_t)> afterOpen;
        // Where units set aside data they hold (see UnitObjects::kHeldDataBytes).
        std::u16string spillFolder;
    };

    // No thread starts taking an input once `cancel` is set.
    UnitPipeline(const std::vector<std::u16string>& paths, const std::vector<std::u16string>& titles,
                 Settings settings, const CancelToken& cancel);
    ~UnitPipeline();
    UnitPipeline(const UnitPipeline&) = delete;
    UnitPipeline& operator=(const UnitPipeline&) = delete;

    // The unit of input `index`, waiting until it is built. Units are taken
    // in order, each once. A unit whose building failed on a pool thread
    // (out of memory) is built again here; should that fail too, the
    // exception leaves this call.
    MergeUnit Take(std::size_t index);

    std::size_t ThreadCount() const { return threads_.size(); }

private:
    struct Slot {
        std::optional<MergeUnit> unit;
        std::size_t heldBytes = 0;
        bool keepsFileOpen = false;
        bool failed = false;
        bool estimated = false;
        std::size_t expected = 0;  // what preparing it is expected to hold
    };
    MergeUnit Build(std::size_t index) const;
    bool MayStart(std::size_t index) const;
    void Work();

    const std::vector<std::u16string>& paths_;
    const std::vector<std::u16string>& titles_;
    Settings settings_;
    const CancelToken& cancel_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Slot> slots_;
    std::size_t nextToBuild_ = 0;  // the next input a thread starts
    std::size_t wanted_ = 0;       // the input the combine stage takes next
    std::size_t heldBytes_ = 0;    // held by finished units not taken yet
    std::size_t building_ = 0;     // expected to be held by the inputs being prepared
    std::size_t heldFiles_ = 0;    // kept open by them
    std::size_t maxHeldFiles_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace quillet
