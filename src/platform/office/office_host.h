#pragma once
// Which helper process serves an export.
//
// Inside a job (a current WorkerSession) one helper serves every office file
// of the job: it is started for the first one, lives in the job folder, is
// replaced when it has died (a request ran out of time, LibreOffice crashed),
// and ends with the session. Outside a job every application gets a helper of
// its own in a private temporary folder, which ends with the application.
#include <memory>

#include "platform/office/office_helper.h"

namespace quillet {

std::shared_ptr<OfficeHelper> AcquireOfficeHelper(const OfficeInstallation& installation);

}  // namespace quillet
