/*
 * Turns a job's outcome into what the summary box shows, with a warning icon for any failed or
 * skipped input, failed merge or broken job.
 */
#include "window/summary_box.h"

#include "platform/files.h"

namespace quillet {

SummaryBox MakeSummaryBox(const JobOutcome& outcome) {
    SummaryBox box;
    box.title = outcome.statusWord.empty() ? std::u16string(u"完成") : outcome.statusWord;
    const bool troubled = outcome.failCount > 0 || outcome.skippedCount > 0 || outcome.mergeFailed || outcome.broken;
    box.icon = troubled ? BoxIcon::Warning : BoxIcon::Information;
    box.body = outcome.message;
    box.details = outcome.details;
    // Checked on disk now, so openFile stays unset when the path is no file.
    if (!outcome.mergedFile.empty() && GetEntryType(outcome.mergedFile) == EntryType::File)
        box.openFile = outcome.mergedFile;
    if (!outcome.outputFolder.empty() && GetEntryType(outcome.outputFolder) == EntryType::Directory)
        box.openFolder = outcome.outputFolder;
    return box;
}

}  // namespace quillet
