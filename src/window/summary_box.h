#pragma once
// The box at the end of a job, as a value: the title (the status word), the
// icon (a warning when anything failed or was skipped), the body, the details
// (the merge log, behind "详细信息"), and which of "打开文件" (the merged
// file) and "打开文件夹" (where the results went) it offers: each only when
// what it opens is there.
#include <string>

#include "job/conversion_worker.h"

namespace quillet {

enum class BoxIcon { Information, Warning, Error, Question };

inline constexpr char16_t kOpenFileButton[] = u"打开文件";
inline constexpr char16_t kOpenFolderButton[] = u"打开文件夹";
inline constexpr char16_t kDetailsButton[] = u"详细信息";
inline constexpr char16_t kOkButton[] = u"确定";

struct SummaryBox {
    std::u16string title;
    BoxIcon icon = BoxIcon::Information;
    std::u16string body;
    std::u16string details;     // empty: no details to show
    std::u16string openFile;    // empty: no "打开文件"
    std::u16string openFolder;  // empty: no "打开文件夹"
};

enum class SummaryAnswer { Ok, OpenFile, OpenFolder };

SummaryBox MakeSummaryBox(const JobOutcome& outcome);

}  // namespace quillet
