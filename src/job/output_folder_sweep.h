#pragma once
// Before a job first writes into a folder, the hidden temporary outputs that
// earlier jobs left there when they were killed are removed (see
// RemoveStaleOutputFiles), once per folder and job.
#include <string>

#include "job/job_state.h"

namespace quillet {

void SweepOutputFolder(JobState& state, const std::u16string& folder);

}  // namespace quillet
