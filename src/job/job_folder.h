#pragma once
// The job's private folder for its temporary results.
#include <string>

namespace quillet {

// Creates a fresh folder (mode 0700, owned by us) under the temporary path and
// returns it with a trailing separator, or empty when that fails.
std::u16string CreateJobFolder();

// Removes the job folder with everything still inside it. The folder is ours
// and private, so nothing in it belongs to anyone else.
void RemoveJobFolder(const std::u16string& folder);

}  // namespace quillet
