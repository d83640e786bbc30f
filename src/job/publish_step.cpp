/*
 * Moves a converted result from its temporary path into the output folder and records the outcome
 * in the JobState. After the sweep, MoveToFreeName leads to one of three ends: the job is marked
 * cancelled, the source is listed as failed, or the new path is listed as written.
 */
#include "job/publish_step.h"

#include <algorithm>

#include "filelist/path_helpers.h"
#include "job/free_name.h"
#include "job/output_folder_sweep.h"
#include "platform/files.h"

namespace quillet {

namespace {

void AddOnce(std::vector<std::u16string>& folders, const std::u16string& folder) {
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
}

}  // namespace

void NoteUnwritableFolder(JobState& state, const std::u16string& folder, FileProblem problem) {
    if (problem == FileProblem::NoWritePermission || problem == FileProblem::ReadOnly)
        AddOnce(state.report.unwritableFolders, folder);
}

void PublishResult(JobState& state, const JobItem& item, const std::u16string& outputFolder,
                   const CancelToken& cancel) {
    if (!item.converted) return;  // PDF inputs stay where they are
    std::u16string folder = outputFolder.empty() ? PathParent(item.source) : outputFolder;
    SweepOutputFolder(state, folder);
    // Never replaces: when every numbered name is taken the move fails.
    PlacedFile placed = MoveToFreeName(item.pdfPath, PathJoin(folder, item.title + u".pdf"), cancel);
    // Tested before Ok(), because a cancelled move has an empty path too and would otherwise be
    // listed as a failure.
    if (placed.cancelled) {
        state.cancelled = true;
        return;
    }
    if (!placed.Ok()) {
        state.report.failed.push_back({item.source, WithFileProblem(u"写出失败", placed.problem)});
        NoteUnwritableFolder(state, folder, placed.problem);
        return;
    }
    state.report.written.push_back(placed.path);
    state.lastFolder = folder;
    AddOnce(state.report.outputFolders, folder);
}

}  // namespace quillet
