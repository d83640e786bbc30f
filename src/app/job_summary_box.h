#pragma once
// The box at the end of a job: the job's title and text, the warning icon when
// something failed or was skipped, and buttons that open the results: "打开
// 文件夹" for the folder they went to and, after a merge, "打开文件" for the
// merged file. Each is offered only when what it opens is there.
#include <QString>

#include "job/conversion_worker.h"

class QWidget;

namespace quillet {

void ShowJobSummary(QWidget* owner, const QString& title, const QString& body, const JobOutcome& outcome);

}  // namespace quillet
