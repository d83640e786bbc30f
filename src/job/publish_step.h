#pragma once
// Without merging: each converted result is placed beside its source (or in
// the chosen output folder) under a free name as soon as it is finished, so
// that a job stopped early keeps what it finished.
#include "job/job_state.h"
#include "platform/cancel_token.h"
#include "platform/files.h"

namespace quillet {

// Places one converted result in `outputFolder`, or beside its source when
// that is empty, under the first free name, never replacing a file, and
// notes it among the written files. A failure is listed as "写出失败" (with
// the reason when there is one), and a folder that cannot be written into is
// noted for the summary; a cancel request during a copy across file systems
// leaves nothing and marks the job cancelled.
void PublishResult(JobState& state, const JobItem& item, const std::u16string& outputFolder = {},
                   const CancelToken& cancel = NeverCancelled());

// Notes `folder` for the summary when `problem` says it cannot be written into.
void NoteUnwritableFolder(JobState& state, const std::u16string& folder, FileProblem problem);

}  // namespace quillet
