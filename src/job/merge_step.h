#pragma once
// With merging: every PDF of the job, in list order, goes into one merged file
// beside the first usable input, and the summary texts are written.
#include <string>

#include "job/job_state.h"
#include "platform/cancel_token.h"

namespace quillet {

class JobReporter;
struct ConvertJob;

// Where the merged file goes when the caller names no path: `mergeName` (or
// "转换结果" when empty) + "_合并.pdf" in `outputFolder`, or, when that is
// empty, in the folder of the first source ("./" when there is none). The
// free name is taken when the file is put there: this one, or the first free
// numbered one after it.
std::u16string MergeOutputPath(const JobState& state, const std::u16string& mergeName,
                               const std::u16string& outputFolder = {});

// True when the job's explicit merge output is one of its inputs, whatever
// its kind: the same path, or the same file (device and inode, through
// symbolic and hard links). Such a job is refused before anything is done.
bool OutputIsAJobInput(const ConvertJob& job);
void RefuseOutputThatIsAnInput(JobState& state);

// Merges every item into the job's explicit output path, which it replaces
// (keeping the replaced file's mode), or else under the first free name for
// MergeOutputPath, never replacing anything. The file is written unnamed in
// its folder and named only once complete. A cancel request during the merge
// writes nothing and marks the job cancelled.
void RunMergeStep(JobState& state, const ConvertJob& job, JobReporter& reporter,
                  const CancelToken& cancel = NeverCancelled());

}  // namespace quillet
