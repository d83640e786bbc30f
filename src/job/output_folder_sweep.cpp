/*
 * Remembers swept folders in the JobState as plain strings, so two spellings of one folder are
 * each swept once.
 */
#include "job/output_folder_sweep.h"

#include <algorithm>

#include "platform/output_file.h"

namespace quillet {

void SweepOutputFolder(JobState& state, const std::u16string& folder) {
    std::vector<std::u16string>& swept = state.sweptFolders;
    if (std::find(swept.begin(), swept.end(), folder) != swept.end()) return;
    swept.push_back(folder);
    RemoveStaleOutputFiles(folder);
}

}  // namespace quillet
