#pragma once
// The conversions of one job, run ahead of the per-file loop on threads of
// their own: Word and PowerPoint files on a few office lanes (each with its
// own converter, so its own LibreOffice), everything else on a small pool.
// The loop still takes the results one by one in list order, so progress,
// results and the summary come out exactly as if the files were converted
// one after another.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "convert/convert_result.h"
#include "convert/office_converter.h"
#include "convert/paper_size.h"
#include "platform/cancel_token.h"

namespace quillet {

// One input to convert into `target`; an empty target means "nothing to do"
// (a PDF taken as it is).
struct ConversionTask {
    std::u16string input;
    std::u16string target;
    PaperSize paper = PaperSize::Original;  // for images
};

class ParallelConversions {
public:
    using ConverterFactory = std::function<std::unique_ptr<OfficeConverter>()>;

    // Starts at once. `officeLanes` bounds the converters made by `factory`
    // (made when a lane takes its first file); `otherLanes` the threads for
    // every other kind. Lanes take their files in list order. After a cancel
    // request no new conversion starts, and the one in flight ends early.
    ParallelConversions(std::vector<ConversionTask> tasks, ConverterFactory factory, int officeLanes,
                        int otherLanes, const CancelToken& cancel);
    // Waits for the lanes (a cancel request makes that quick) and ends their
    // converters.
    ~ParallelConversions();
    ParallelConversions(const ParallelConversions&) = delete;
    ParallelConversions& operator=(const ParallelConversions&) = delete;

    // The result of task `index`, waiting for it when it is not finished yet.
    ConvertResult Wait(std::size_t index);

private:
    void StartLanes(int count, bool office);
    void RunLane(const std::vector<std::size_t>& queue, std::size_t& next, bool office);
    ConvertResult RunTask(const ConversionTask& task, OfficeConverter* converter);

    std::vector<ConversionTask> tasks_;
    ConverterFactory factory_;
    const CancelToken& cancel_;
    std::vector<std::size_t> officeQueue_, otherQueue_;
    std::size_t officeNext_ = 0, otherNext_ = 0;  // guarded by mutex_

    std::mutex mutex_;
    std::condition_variable finished_;
    std::vector<std::optional<ConvertResult>> results_;
    std::vector<std::thread> lanes_;
    // Without any thread for a kind (none could be made) its files are
    // converted by Wait on the calling thread.
    bool officeLaneRuns_ = false, otherLaneRuns_ = false;
    std::unique_ptr<OfficeConverter> waitConverter_;
};

// The lanes of a job with these tasks: OfficeParallelism for the office files,
// two threads for the rest (images need memory, not many cores).
int OfficeLanesFor(const std::vector<ConversionTask>& tasks);
int OtherLanesFor(const std::vector<ConversionTask>& tasks);

}  // namespace quillet
