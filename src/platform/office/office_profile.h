#pragma once
// The private LibreOffice user profile each helper process starts with.
#include <string>

#include "platform/office/office_registry.h"

namespace quillet {

// Creates `profileDir`/user/registrymodifications.xcu with the settings the
// export relies on: macros never run (highest macro security, macro execution
// disabled), nothing a document names by address is fetched (no content
// provider beyond local files, links never updated), no lock files beside
// documents, no document recovery or autosave, no first-start dialogs, no
// update checks. `profileDir` must exist.
//
// With the installation's setup version the profile also counts as already
// used by this version, so LibreOffice skips the graphics self-tests it runs
// on the first start of a version; they take more than a second, and a fresh
// profile would otherwise pay them every job.
bool WriteOfficeProfile(const std::string& profileDir, const OfficeRegistry& registry);

// The file URL of a local absolute path, with every byte that is not
// unreserved in a URL path percent-encoded.
std::string FileUrl(const std::string& path);

}  // namespace quillet
