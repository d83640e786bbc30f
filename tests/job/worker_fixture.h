#pragma once
// Runs whole jobs on real files and checks what every job must do: one
// completion report, the session around the work, nothing left behind in the
// temporary folder.
#include "job/conversion_worker.h"
#include "job/job_fixtures.h"
#include "job/recording_reporter.h"

namespace quillet::test {

class WorkerTest : public ScratchFolder {
protected:
    RecordingReporter Run(std::vector<std::u16string> files, bool merge = false,
                          std::u16string mergeName = {}, std::u16string outputPath = {}) {
        return RunCancelled(std::move(files), merge, {}, std::move(mergeName), std::move(outputPath));
    }
    // The same, with a cancel request made when the progress line that starts
    // with `cancelAt` is posted.
    RecordingReporter RunCancelled(std::vector<std::u16string> files, bool merge, std::u16string cancelAt,
                                   std::u16string mergeName = {}, std::u16string outputPath = {}) {
        auto job = std::make_unique<ConvertJob>();
        job->files = std::move(files);
        job->merge = merge;
        job->mergeName = std::move(mergeName);
        job->outputPath = std::move(outputPath);
        CancelToken cancel;
        RecordingReporter reporter;
        reporter.cancel = &cancel;
        reporter.cancelAt = std::move(cancelAt);
        ConversionWorker(std::move(job), reporter, cancel);
        reporter.cancel = nullptr;
        EXPECT_EQ(reporter.doneCount, 1);
        EXPECT_FALSE(reporter.progressOutsideSession);
        EXPECT_FALSE(reporter.sessionAtDone);
        EXPECT_FALSE(reporter.folderAliveAtDone);
        EXPECT_TRUE(Names(u"tmp").empty()) << "the job left something in the temporary folder";
        return reporter;
    }
};

}  // namespace quillet::test
