#pragma once
// The private LibreOffice user profile each helper process starts with.
#include <string>

namespace quillet {

// Creates `profileDir`/user/registrymodifications.xcu with the settings the
// export relies on: macros never run (highest macro security, macro execution
// disabled), no lock files beside documents, no document recovery or autosave,
// no first-start dialogs, no update checks. `profileDir` must exist.
bool WriteOfficeProfile(const std::string& profileDir);

// The file URL of a local absolute path, with every byte that is not
// unreserved in a URL path percent-encoded.
std::string FileUrl(const std::string& path);

}  // namespace quillet
