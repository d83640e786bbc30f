#pragma once
// The merged file: header, catalog (1), page-tree root (2), the copied objects
// and pages (3 …), the outline, the objects of the document-wide features, a
// classic cross-reference table and the trailer. All offsets and sizes are
// 64-bit.
#include <string>

#include "pdf/merge/pdf_merger.h"
#include "platform/cancel_token.h"

namespace quillet {
class OutputFile;
}

namespace quillet {

// The whole file as one byte string.
std::string BuildMergedFile(PdfMerger& merger);

// Writes the same bytes, without gathering them, to a temporary file beside
// `path`, which is then renamed onto `path`: a failed write leaves nothing
// behind and replaces nothing. False without creating anything when there is
// no page, and false with nothing left once `cancel` is set.
bool WriteMergedFile(PdfMerger& merger, const std::u16string& path, const CancelToken& cancel = NeverCancelled());
// Writes the same bytes into `output` (opened here), which is not yet named.
bool WriteMergedFile(PdfMerger& merger, OutputFile& output, const CancelToken& cancel);

}  // namespace quillet
