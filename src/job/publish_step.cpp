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
        ++state.failCount;
        state.failureText += PathFileName(item.source) + u"  (" + WithFileProblem(u"写出失败", placed.problem) + u")\n";
        return;
    }
    ++state.publishedCount;
    state.lastFolder = folder;
    if (std::find(state.outputFolders.begin(), state.outputFolders.end(), folder) == state.outputFolders.end())
        state.outputFolders.push_back(folder);
}

void DescribePublished(JobState& state) {
    if (state.failCount > 0) {
        state.statusWord = u"部分转换失败";
        state.message = FormatText(u"成功：%d 个\n失败：%d 个\n\n失败文件：\n%s",
                                   {state.publishedCount, state.failCount, state.failureText});
        return;
    }
    state.statusWord = u"转换完成";
    state.message = FormatText(u"全部转换成功，共 %d 个文件。", {state.publishedCount});
    // Joined on directly, outside the length limit of formatted texts.
    if (!state.lastFolder.empty()) state.message += u"\n\n输出目录：\n" + state.lastFolder;
}

}  // namespace quillet
