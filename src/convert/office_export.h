#pragma once
// Word/RTF/text documents and presentations exported to PDF by the office suite.
#include <string>

#include "convert/convert_result.h"
#include "convert/office_converter.h"
#include "platform/cancel_token.h"

namespace quillet {

// Converts through `converter` when one is given. Without one, inside a job
// (a current WorkerSession) one converter serves every office file of the job
// and ends with it; outside a job the call has a converter of its own.
ConvertResult OfficeToPdf(OfficeKind kind, const std::u16string& input, const std::u16string& output,
                          const CancelToken& cancel = NeverCancelled(),
                          OfficeConverter* converter = nullptr);

}  // namespace quillet
