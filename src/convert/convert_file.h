#pragma once
// The one entry from the conversion worker into the converters.
#include <string>

#include "convert/convert_result.h"
#include "convert/office_converter.h"
#include "convert/paper_size.h"
#include "platform/cancel_token.h"

namespace quillet {

// Converts one input (image, Word or PowerPoint file) into a PDF at `output`,
// choosing the converter by the input's file kind. PDF and unsupported inputs
// fail with "不支持的文件类型". A cancel request ends a conversion that waits
// on another process (the office export) or one of many pages (a multi-page
// TIFF) early, as a failure. Word and
// PowerPoint files go through `office` when one is given (see OfficeToPdf).
// Images are put on `paper`; office documents keep their own page sizes.
ConvertResult ConvertFile(const std::u16string& input, const std::u16string& output,
                          const CancelToken& cancel = NeverCancelled(),
                          OfficeConverter* office = nullptr, PaperSize paper = PaperSize::Original);

}  // namespace quillet
