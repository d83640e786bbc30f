#pragma once
// What a private profile needs to know of the installation's own
// configuration (share/registry/*.xcd beside the program folder).
#include <string>
#include <vector>

namespace quillet {

struct OfficeRegistry {
    // The installation's version as its configuration states it ("7.4");
    // empty when unknown.
    std::string setupVersion;
    // The names of the content providers (the node names under
    // org.openoffice.ucb.Configuration/ContentProviders/Local/SecondaryKeys/
    // Office/ProviderData) that reach beyond local files: web, WebDAV, FTP,
    // CMIS, GIO. A profile that removes them leaves LibreOffice no way to
    // fetch anything a document names by address.
    std::vector<std::string> remoteProviders;
};

OfficeRegistry ReadOfficeRegistry(const std::string& programDir);

}  // namespace quillet
