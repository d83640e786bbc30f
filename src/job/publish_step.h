#pragma once
// Without merging: each converted result is placed beside its source under a
// free name as soon as it is finished, so that a job stopped early keeps what
// it finished.
#include "job/job_state.h"
#include "platform/cancel_token.h"

namespace quillet {

// Places one converted result beside its source under the first free name,
// never replacing a file, and notes it among the written files. A failure is
// listed as "写出失败" (with the reason when there is one); a cancel request
// during a copy across file systems leaves nothing and marks the job cancelled.
void PublishResult(JobState& state, const JobItem& item, const CancelToken& cancel = NeverCancelled());

}  // namespace quillet
