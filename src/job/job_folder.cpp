#include "job/job_folder.h"

#include "platform/files.h"

namespace quillet {

std::u16string CreateJobFolder() { return MakePrivateFolder(TempFolderPath(), u"OrvelQuillet_"); }

void RemoveJobFolder(const std::u16string& folder) {
    if (!folder.empty()) RemoveTree(folder);
}

}  // namespace quillet
