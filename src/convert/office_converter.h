#pragma once
// The one interface through which Word and PowerPoint files become PDFs. The
// office suite behind it is the implementation's matter: LibreOffice on
// Linux (libreoffice_converter.h), the office applications' automation on
// Windows.
#include <memory>
#include <string>

#include "convert/convert_result.h"
#include "platform/cancel_token.h"

namespace quillet {

// Which application a file is meant for: Word (also RTF and plain text) or
// PowerPoint.
enum class OfficeKind { Word, PowerPoint };

class OfficeConverter {
public:
    virtual ~OfficeConverter() = default;
    // Converts `input` into a new PDF file at `output`, which must not exist
    // yet. A failure carries the office texts of office_texts.h and leaves no
    // file at `output`. A cancel request ends a conversion in flight. One
    // converter serves one conversion at a time.
    virtual ConvertResult Convert(OfficeKind kind, const std::u16string& input,
                                  const std::u16string& output,
                                  const CancelToken& cancel = NeverCancelled()) = 0;
};

// Both made by the platform's implementation (LibreOffice on Linux):
// a converter of its own for one thread of a job, keeping whatever it needs
// on disk inside `jobFolder` (empty: the temporary folder), one of
// `sideBySide` converters the job runs at once (which share the memory);
std::unique_ptr<OfficeConverter> MakeOfficeConverter(const std::u16string& jobFolder, int sideBySide = 1);
// and how many such converters a job with `documents` office files runs side
// by side (at least one).
int OfficeParallelism(int documents);

}  // namespace quillet
