#pragma once
// The summary of a job in words: a title (the status word), a body that names
// each input that failed or was skipped once with its plain reason, and the
// details (the merge log's internal lines), which a window shows only on
// request and the command line only with ORVEL_PDFDBG=1.
#include <string>

#include "text/job_report.h"

namespace quillet {

// The written files are named one by one up to this many; beyond it the
// folders they went to are named instead.
inline constexpr std::size_t kMaxNamedFiles = 10;

struct SummaryText {
    std::u16string title;
    std::u16string body;
    std::u16string details;  // empty when there is nothing more to say
};

SummaryText ComposeSummary(const JobReport& report);

}  // namespace quillet
