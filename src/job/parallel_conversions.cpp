/*
 * Converts a job's files on lanes, threads that take task indices from one of two queues and store
 * each result under its index. The constructor fills the queues and starts the lanes; Wait blocks
 * until the wanted slot is filled, or converts on the calling thread when its kind has no lane.
 * One mutex guards the queue positions and the results. Tasks and queues no longer change once the
 * first thread starts, so lanes read them without it.
 */
#include "job/parallel_conversions.h"

#include <algorithm>
#include <system_error>

#include "convert/convert_file.h"
#include "convert/office_export.h"
#include "filelist/file_kind.h"
#include "job/input_check.h"

namespace quillet {
namespace {

constexpr int kOtherLanes = 2;

bool IsOfficeFile(const std::u16string& input) {
    FileKind kind = FileKindOf(input);
    return kind == FileKind::Word || kind == FileKind::PowerPoint;
}

int Count(const std::vector<ConversionTask>& tasks, bool office) {
    return static_cast<int>(std::count_if(tasks.begin(), tasks.end(), [&](const ConversionTask& t) {
        return !t.target.empty() && IsOfficeFile(t.input) == office;
    }));
}

}  // namespace

int OfficeLanesFor(const std::vector<ConversionTask>& tasks) {
    int documents = Count(tasks, true);
    return documents == 0 ? 0 : OfficeParallelism(documents);
}

// Tasks without a target do not count: ten PDFs taken as they are and one image give min(2, 1) = 1
// lane.
int OtherLanesFor(const std::vector<ConversionTask>& tasks) {
    return std::min(kOtherLanes, Count(tasks, false));
}

ParallelConversions::ParallelConversions(std::vector<ConversionTask> tasks, ConverterFactory factory,
                                         int officeLanes, int otherLanes, const CancelToken& cancel)
    : tasks_(std::move(tasks)), factory_(std::move(factory)), cancel_(cancel), results_(tasks_.size()) {
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        // Such a task enters no queue and its result slot stays empty, so Wait must not be called
        // for its index.
        if (tasks_[i].target.empty()) continue;
        (IsOfficeFile(tasks_[i].input) ? officeQueue_ : otherQueue_).push_back(i);
    }
    officeLanes = std::min<int>(officeLanes, static_cast<int>(officeQueue_.size()));
    otherLanes = std::min<int>(otherLanes, static_cast<int>(otherQueue_.size()));
    // Without a lane of their kind the files still need one.
    if (officeLanes < 1 && !officeQueue_.empty()) officeLanes = 1;
    if (otherLanes < 1 && !otherQueue_.empty()) otherLanes = 1;
    StartLanes(officeLanes, true);
    StartLanes(otherLanes, false);
}

// A kind's flag is set once its first thread exists. If the second of two cannot be made, the
// first still works through the whole queue.
void ParallelConversions::StartLanes(int count, bool office) {
    for (int i = 0; i < count; ++i) {
        try {
            if (office)
                lanes_.emplace_back([this] { RunLane(officeQueue_, officeNext_, true); });
            else
                lanes_.emplace_back([this] { RunLane(otherQueue_, otherNext_, false); });
        } catch (const std::system_error&) {
            return;  // fewer lanes; with none at all, Wait converts
        }
        (office ? officeLaneRuns_ : otherLaneRuns_) = true;
    }
}

ParallelConversions::~ParallelConversions() {
    // Without a cancel request this lasts until both queues are used up, whether or not the
    // results are still wanted. The members the lanes use stay alive until then.
    for (std::thread& lane : lanes_) lane.join();
}

ConvertResult ParallelConversions::Wait(std::size_t index) {
    bool office = IsOfficeFile(tasks_[index].input);
    // The flags are final after the constructor, so no lock is needed. This branch stores no
    // result: a second call for the same index converts the file again.
    if (!(office ? officeLaneRuns_ : otherLaneRuns_)) {
        if (office && !waitConverter_ && factory_) waitConverter_ = factory_();
        return RunTask(tasks_[index], office ? waitConverter_.get() : nullptr);
    }
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return results_[index].has_value(); });
    return *results_[index];
}

void ParallelConversions::RunLane(const std::vector<std::size_t>& queue, std::size_t& next, bool office) {
    std::unique_ptr<OfficeConverter> converter;
    for (;;) {
        std::size_t index;
        {
            std::lock_guard lock(mutex_);
            if (next >= queue.size()) break;
            index = queue[next++];
        }
        ConvertResult result;
        if (cancel_.IsCancelled()) {
            // A cancelled lane still goes through its queue and fills each slot it takes, since a
            // Wait on an empty slot would never return.
            result = ConvertResult::Failure(u"已取消");
        } else {
            if (office && !converter && factory_) converter = factory_();
            result = RunTask(tasks_[index], converter.get());
        }
        std::lock_guard lock(mutex_);
        results_[index] = std::move(result);
        finished_.notify_all();
    }
    // The converter (and its helper process) ends with the lane.
}

ConvertResult ParallelConversions::RunTask(const ConversionTask& task, OfficeConverter* converter) {
    // An exception that left a lane's thread function would end the whole program.
    try {
        std::u16string error;
        if (!CheckInputReadable(task.input, error)) return ConvertResult::Failure(std::move(error));
        return ConvertFile(task.input, task.target, cancel_, converter, task.paper);
    } catch (...) {
        // Nothing in a converter is meant to throw (memory running out is the
        // one way); the file fails, the job goes on.
        return ConvertResult::Failure(u"处理中发生内部错误");
    }
}

}  // namespace quillet
