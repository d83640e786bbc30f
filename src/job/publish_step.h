#pragma once
// Without merging: each converted result is moved beside its source under a
// free name, and the summary texts are written.
#include "job/job_state.h"

namespace quillet {

void PublishResults(JobState& state);

}  // namespace quillet
