// The office converter of the Windows build: the office applications'
// automation servers, "Word.Application" and "PowerPoint.Application", one
// request sequence per file (platform/win32/office), in the thread's own
// single-threaded apartment, within the time limit of an office request and
// ended early by the job's cancel request.
#include "convert/office_converter.h"
#include "convert/office_texts.h"
#include "platform/files.h"
#include "platform/office_time_limit.h"
#include "platform/win32/office/office_automation.h"

namespace quillet {
namespace {

class AutomationConverter : public OfficeConverter {
public:
    ConvertResult Convert(OfficeKind kind, const std::u16string& input, const std::u16string& output,
                          const CancelToken& cancel) override {
        win32::ComApartment apartment;
        const win32::AutomationLimits limits{OfficeRequestTimeLimit(), &cancel};
        const win32::AutomationOutcome outcome = kind == OfficeKind::Word
                                                     ? win32::WordToPdf(input, output, limits)
                                                     : win32::PowerPointToPdf(input, output, limits);
        ExportFailure why = ExportFailure::Plain;
        switch (outcome) {
            case win32::AutomationOutcome::Converted: return ConvertResult::Success();
            case win32::AutomationOutcome::NotInstalled: return ConvertResult::Failure(OfficeNotInstalledText(kind));
            case win32::AutomationOutcome::CannotStart: return ConvertResult::Failure(OfficeCannotStartText(kind));
            case win32::AutomationOutcome::ExportFailed: break;
            case win32::AutomationOutcome::TimedOut: why = ExportFailure::TimedOut; break;
            case win32::AutomationOutcome::Cancelled: why = ExportFailure::Cancelled; break;
        }
        // An application may have written part of the file before its save
        // failed; `output` did not exist before the call.
        RemoveFile(output);
        return ConvertResult::Failure(OfficeExportFailedText(kind, why));
    }
};

}  // namespace

std::unique_ptr<OfficeConverter> MakeOfficeConverter(const std::u16string&, int) {
    return std::make_unique<AutomationConverter>();
}

// The office applications convert one file at a time.
int OfficeParallelism(int) { return 1; }

}  // namespace quillet
