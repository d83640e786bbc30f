#include "job/publish_step.h"

#include "filelist/path_helpers.h"
#include "platform/files.h"

namespace quillet {

void PublishResults(JobState& state) {
    int ok = 0;
    std::u16string lastFolder;
    for (std::size_t k = 0; k < state.pdfPaths.size(); ++k) {
        if (!state.converted[k]) continue;  // PDF inputs stay where they are
        std::u16string folder = PathParent(state.sources[k]);
        std::u16string target = UniquePath(PathJoin(folder, state.titles[k] + u".pdf"));
        // Never replaces: when every numbered name is taken the move fails.
        if (MoveFileNoReplace(state.pdfPaths[k], target)) {
            ++ok;
            lastFolder = folder;
        } else {
            ++state.failCount;
            state.failureText += PathFileName(state.sources[k]) + u"  (写出失败)\n";
        }
    }

    if (state.failCount > 0) {
        state.statusWord = u"部分转换失败";
        state.message = FormatText(u"成功：%d 个\n失败：%d 个\n\n失败文件：\n%s",
                                   {ok, state.failCount, state.failureText});
        return;
    }
    state.statusWord = u"转换完成";
    state.message = FormatText(u"全部转换成功，共 %d 个文件。", {ok});
    // Joined on directly, outside the length limit of formatted texts.
    if (!lastFolder.empty()) state.message += u"\n\n输出目录：\n" + lastFolder;
}

}  // namespace quillet
