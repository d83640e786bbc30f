#pragma once
// With merging: every PDF of the job, in list order, goes into one merged file
// beside the first usable input, and the summary texts are written.
#include <string>

#include "job/job_state.h"
#include "platform/cancel_token.h"

namespace quillet {

class JobReporter;

// The merged file's path when the caller names none: the first free name for
// `mergeName` (or "转换结果" when empty) + "_合并.pdf" in the folder of the
// first source, "./" when there is none.
std::u16string MergeOutputPath(const JobState& state, const std::u16string& mergeName);

// Merges into `outputPath`, or into MergeOutputPath when it is empty; an
// explicit path is used as it is and may replace a file there. A cancel
// request during the merge writes nothing and gives the cancelled texts.
void RunMergeStep(JobState& state, const std::u16string& mergeName, const std::u16string& outputPath,
                  JobReporter& reporter, const CancelToken& cancel = NeverCancelled());

}  // namespace quillet
