#include "job/publish_step.h"

#include <algorithm>

#include "filelist/path_helpers.h"
#include "job/free_name.h"
#include "job/output_folder_sweep.h"
#include "platform/files.h"

namespace quillet {

void PublishResult(JobState& state, const JobItem& item, const CancelToken& cancel) {
    if (!item.converted) return;  // PDF inputs stay where they are
    std::u16string folder = PathParent(item.source);
    SweepOutputFolder(state, folder);
    // Never replaces: when every numbered name is taken the move fails.
    PlacedFile placed = MoveToFreeName(item.pdfPath, PathJoin(folder, item.title + u".pdf"), cancel);
    if (placed.cancelled) {
        state.cancelled = true;
        return;
    }
    if (!placed.Ok()) {
        state.report.failed.push_back({item.source, WithFileProblem(u"写出失败", placed.problem)});
        return;
    }
    state.report.written.push_back(placed.path);
    state.lastFolder = folder;
    std::vector<std::u16string>& folders = state.report.outputFolders;
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
}

}  // namespace quillet
