#pragma once
// One press of the convert button: converts every listed file, then places the
// results beside their sources or merges them, and ends with one summary.
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "job/job_options.h"
#include "platform/cancel_token.h"

namespace quillet {

// The options as chosen, and what the job works on.
struct ConvertJob : JobOptions {
    std::vector<std::u16string> files;  // a copy of the list at the start
    // Merge only: the merged file's exact path (the command line's --output).
    // Empty: the merge step names it. A file already there is replaced.
    std::u16string outputPath;
};

// What the job ended with: its summary in words (text/summary_text.h) and
// what a front end needs besides to show it.
struct JobOutcome {
    std::u16string statusWord;  // the summary's title
    std::u16string message;     // the summary's body: each failed or skipped input once, in plain words
    std::u16string details;     // the merge log's own lines; empty when there are none
    int failCount = 0;          // inputs that failed to convert or to be placed
    int skippedCount = 0;       // merge: inputs the merger skipped
    bool mergeFailed = false;   // merge: nothing was written
    bool cancelled = false;     // stopped early on request ("已取消")
    bool broken = false;        // an internal error stopped the job
    std::vector<std::u16string> writtenFiles;  // every file written, in order
    // Where the results are, for a front end that offers to show them: the
    // merged file (merge only), and the folder to open (the merged file's, or
    // the last one a result went to); empty when nothing was written.
    std::u16string mergedFile;
    std::u16string outputFolder;
};

// How the worker reaches its front end (the window or the command line). Both
// calls come from the worker's thread; a front end forwards them as it needs.
class JobReporter {
public:
    virtual ~JobReporter() = default;
    virtual void PostProgress(std::u16string text) = 0;
    // Called exactly once, as the last act of the job, with
    // statusWord + "\n" + message and the outcome.
    virtual void PostJobDone(std::u16string text, const JobOutcome& outcome) = 0;
};

// Runs the whole job on the calling thread. `cancel` may be set from any
// thread (or a signal handler): the job then stops at its next safe point
// (between files, between merge inputs, during a long write, and in an
// office request that supports it), keeps the results it already placed,
// writes nothing incomplete and reports "已取消".
void ConversionWorker(std::unique_ptr<ConvertJob> job, JobReporter& reporter,
                      const CancelToken& cancel = NeverCancelled());

// Starts ConversionWorker on a new thread, which takes the job. Returns false
// (and leaves the job with the caller) when the thread cannot be created. The
// reporter and the cancel request must outlive the thread; the caller joins it.
bool StartConversionThread(std::unique_ptr<ConvertJob>& job, JobReporter& reporter, std::thread& thread,
                           const CancelToken& cancel = NeverCancelled());

}  // namespace quillet
