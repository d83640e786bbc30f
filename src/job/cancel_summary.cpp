#include "job/cancel_summary.h"

#include "filelist/path_helpers.h"

namespace quillet {

void DescribeCancelled(JobState& state, bool merge) {
    state.cancelled = true;
    state.statusWord = u"已取消";
    state.message = FormatText(u"任务已取消。已完成 %d 个文件。", {state.publishedCount});
    if (merge) state.message += u"没有生成合并文件。";
    // Joined on directly, like the output folder of a finished job.
    if (!state.outputFolders.empty()) {
        state.message += u"\n\n输出目录：";
        for (const std::u16string& folder : state.outputFolders) state.message += u"\n" + folder;
    }
    if (state.failCount > 0)
        state.message += FormatText(u"\n\n失败 %d 个：\n%s", {state.failCount, state.failureText});
}

}  // namespace quillet
