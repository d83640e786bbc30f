#pragma once
// Whether a merge name can become a file name here. The merged file is named
// name + "_合并.pdf" (with "(2)" to "(999)" before ".pdf" when that is
// taken), so a name with "/" or a NUL, or one whose file name would pass
// the file system's limit of 255 bytes, is refused before the job starts.
#include <string>

namespace quillet {

// The refusal's text, or empty when the name can be used. An empty name is
// fine: the job uses the default name then.
std::u16string MergeNameProblem(const std::u16string& name);

}  // namespace quillet
