#pragma once
// Word/RTF/text documents and presentations exported to PDF by the office suite.
#include <memory>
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

// A converter of its own for one thread of a job, whose helper's private
// folder goes into `jobFolder` (empty: the temporary folder).
std::unique_ptr<OfficeConverter> MakeOfficeConverter(const std::u16string& jobFolder);

// How many such converters a job with `documents` office files runs side by
// side (from the cores and the memory, at most four; QUILLET_OFFICE_JOBS
// overrides).
int OfficeParallelism(int documents);

}  // namespace quillet
