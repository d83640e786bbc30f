#pragma once
// Without merging: each converted result is placed beside its source under a
// free name as soon as it is finished, so that a job stopped early keeps what
// it finished; at the end the summary texts are written.
#include "job/job_state.h"

namespace quillet {

// Places one converted result beside its source, never replacing a file.
// A failure is counted and listed as "写出失败".
void PublishResult(JobState& state, const JobItem& item);

// The summary texts once every result has been placed.
void DescribePublished(JobState& state);

}  // namespace quillet
