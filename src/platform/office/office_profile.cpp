/*
 * Builds a LibreOffice user profile as one XML string and writes it out in a single step at the
 * end. WriteOfficeProfile appends the fixed settings table first, then the setup version and the
 * provider removals that ReadOfficeRegistry found in the installation. FileUrl stands apart from
 * this: OfficeHelper::Start uses it to hand the finished profile folders to the helper as URLs.
 */
#include "platform/office/office_profile.h"

#include <sys/stat.h>

#include "platform/files.h"
#include "platform/utf.h"

namespace quillet {
namespace {

struct Setting {
    const char* path;
    const char* name;
    const char* value;
};

constexpr Setting kSettings[] = {
    {"/org.openoffice.Office.Common/Security/Scripting", "MacroSecurityLevel", "3"},
    {"/org.openoffice.Office.Common/Security/Scripting", "DisableMacrosExecution", "true"},
    // Pictures, objects and sections a document links to are not fetched,
    // links are never updated (and the profile has no content provider for
    // any address beyond local files: see WriteOfficeProfile).
    {"/org.openoffice.Office.Common/Security/Scripting", "BlockUntrustedRefererLinks", "true"},
    {"/org.openoffice.Office.Writer/Content/Update", "Link", "0"},
    {"/org.openoffice.Office.Common/Misc", "UseDocumentSystemFileLocking", "false"},
    {"/org.openoffice.Office.Common/Misc", "UseDocumentOOoLockFile", "false"},
    {"/org.openoffice.Office.Common/Misc", "FirstRun", "false"},
    {"/org.openoffice.Office.Common/Misc", "ShowTipOfTheDay", "false"},
    {"/org.openoffice.Office.Recovery/AutoSave", "Enabled", "false"},
    {"/org.openoffice.Office.Recovery/RecoveryInfo", "Enabled", "false"},
    {"/org.openoffice.Office.Jobs/Jobs/org.openoffice.Office.Jobs:Job['UpdateCheck']/Arguments",
     "AutoCheckEnabled", "false"},
    {"/org.openoffice.Setup/Office", "ooSetupInstCompleted", "true"},
};

constexpr const char* kProviders =
    "/org.openoffice.ucb.Configuration/ContentProviders/Local/SecondaryKeys/Office/ProviderData";

// Only apostrophes in `path` are escaped, as in Job['UpdateCheck'], which becomes
// Job[&apos;UpdateCheck&apos;]. Name and value go in as they are, so they must hold no markup: the
// table's constants don't, and SetupVersion lets only digits and dots through.
void AppendItem(std::string& xml, const char* path, const char* name, const std::string& value) {
    xml += "<item oor:path=\"";
    for (const char* p = path; *p; ++p) xml += *p == '\'' ? std::string("&apos;") : std::string(1, *p);
    xml += "\"><prop oor:name=\"";
    xml += name;
    xml += "\" oor:op=\"fuse\"><value>";
    xml += value;
    xml += "</value></prop></item>\n";
}

// Removes the set element `name` (an installation's own) under `path`.
void RemoveNode(std::string& xml, const char* path, const std::string& name) {
    xml += "<item oor:path=\"";
    xml += path;
    xml += "\"><node oor:name=\"";
    // The name comes from the installation's files, so characters that could end the attribute or
    // break the XML become underscores.
    for (char c : name) xml += c == '"' || c == '<' || c == '&' ? '_' : c;
    xml += "\" oor:op=\"remove\"/></item>\n";
}

}  // namespace

bool WriteOfficeProfile(const std::string& profileDir, const OfficeRegistry& registry) {
    std::string user = profileDir + "/user";
    // Fails when the folder already exists, so a second call for the same `profileDir` returns
    // false before anything is written.
    if (::mkdir(user.c_str(), 0700) != 0) return false;
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
        "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";
    for (const Setting& s : kSettings) AppendItem(xml, s.path, s.name, s.value);
    // An unknown version leaves the entry out instead of recording an empty one.
    if (!registry.setupVersion.empty())
        AppendItem(xml, "/org.openoffice.Setup/Product", "ooSetupLastVersion", registry.setupVersion);
    for (const std::string& provider : registry.remoteProviders) RemoveNode(xml, kProviders, provider);
    xml += "</oor:items>\n";
    return WriteNewFile(FromUtf8(user + "/registrymodifications.xcu"), xml);
}

std::string FileUrl(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

}  // namespace quillet
