#pragma once
// The private LibreOffice user profile each helper process starts with.
#include <string>

namespace quillet {

// Creates `profileDir`/user/registrymodifications.xcu with the settings the
// export relies on: macros never run (highest macro security, macro execution
// disabled), no lock files beside documents, no document recovery or autosave,
// no first-start dialogs, no update checks. `profileDir` must exist.
//
// With `setupVersion` (the installation's own, see OfficeSetupVersion) the
// profile also counts as already used by this version, so LibreOffice skips
// the graphics self-tests it runs on the first start of a version; they take
// more than a second, and a fresh profile would otherwise pay them every job.
bool WriteOfficeProfile(const std::string& profileDir, const std::string& setupVersion);

// The installation's version as its configuration states it ("7.4"), read
// from share/registry/main.xcd beside the program folder; empty when unknown.
std::string OfficeSetupVersion(const std::string& programDir);

// The file URL of a local absolute path, with every byte that is not
// unreserved in a URL path percent-encoded.
std::string FileUrl(const std::string& path);

}  // namespace quillet
