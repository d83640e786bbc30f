#pragma once
// The completion texts of a job that was cancelled: the title "已取消", how
// many results were finished (and stay where they were placed) and where.
#include "job/job_state.h"

namespace quillet {

// `merge`: the job was to merge, so no merged file was written.
void DescribeCancelled(JobState& state, bool merge);

}  // namespace quillet
