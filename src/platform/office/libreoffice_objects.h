#pragma once
// The automation objects of the LibreOffice backend: an application ("Word"
// answered by Writer, "PowerPoint" by Impress), its document collection and
// its documents, each mapping the members the export calls onto requests to
// the helper process.
#include <memory>

#include "platform/office/automation.h"
#include "platform/office/office_helper.h"

namespace quillet {

enum class OfficeProgram { Writer, Impress };

std::shared_ptr<Dispatch> MakeLibreOfficeApplication(OfficeProgram program,
                                                     std::shared_ptr<OfficeHelper> helper);

}  // namespace quillet
