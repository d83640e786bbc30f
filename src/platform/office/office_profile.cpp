/*
 * Builds the settings file of a fresh LibreOffice profile as plain text, and supplies two values
 * for use around it: the version string read from the installation and file URLs for paths. The
 * result of OfficeSetupVersion can go straight into WriteOfficeProfile; an empty one merely leaves
 * out the version entry. No XML library is involved, so the text checks here keep the output well
 * formed.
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
    {"/org.openoffice.Office.Common/Security/Scripting", "BlockUntrustedRefererLinks", "true"},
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

// Digits and dots only, at most 32 characters. AppendItem writes values unescaped, so this check
// is what keeps a version from breaking the XML.
bool IsVersionText(const std::string& v) {
    if (v.empty() || v.size() > 32) return false;
    for (char c : v)
        if (!((c >= '0' && c <= '9') || c == '.')) return false;
    return true;
}

// Only apostrophes in `path` are escaped, as in Job['UpdateCheck']; `name` and `value` go in as
// they are and must hold no XML markup.
void AppendItem(std::string& xml, const char* path, const char* name, const std::string& value) {
    xml += "<item oor:path=\"";
    for (const char* p = path; *p; ++p) xml += *p == '\'' ? std::string("&apos;") : std::string(1, *p);
    xml += "\"><prop oor:name=\"";
    xml += name;
    xml += "\" oor:op=\"fuse\"><value>";
    xml += value;
    xml += "</value></prop></item>\n";
}

}  // namespace

std::string OfficeSetupVersion(const std::string& programDir) {
    auto slash = programDir.find_last_of('/');
    if (slash == std::string::npos) return {};
    std::string bytes;
    if (ReadWholeFile(FromUtf8(programDir.substr(0, slash) + "/share/registry/main.xcd"), bytes,
                      64u << 20) != ReadStatus::Ok)
        return {};
    constexpr std::string_view prop = "<prop oor:name=\"ooSetupVersion\">";
    auto at = bytes.find(prop);
    if (at == std::string::npos) return {};
    auto open = bytes.find("<value>", at + prop.size());
    auto close = bytes.find("</value>", open == std::string::npos ? at : open);
    // The value must start within 200 characters of the property tag's start; one further on may
    // belong to another property. In "<value>7.4</value>" the closing tag starts 10 after `open`,
    // so 10 - 7 leaves the 3 characters of 7.4.
    if (open == std::string::npos || close == std::string::npos || open - at > 200) return {};
    std::string version = bytes.substr(open + 7, close - open - 7);
    return IsVersionText(version) ? version : std::string();
}

bool WriteOfficeProfile(const std::string& profileDir, const std::string& setupVersion) {
    std::string user = profileDir + "/user";
    // mkdir also fails on an existing folder, so a profile folder can be filled only once.
    if (::mkdir(user.c_str(), 0700) != 0) return false;
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
        "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";
    for (const Setting& s : kSettings) AppendItem(xml, s.path, s.name, s.value);
    if (IsVersionText(setupVersion))
        AppendItem(xml, "/org.openoffice.Setup/Product", "ooSetupLastVersion", setupVersion);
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
            // c is unsigned, so both halves index `hex` within 0 to 15: a space (0x20) becomes
            // %20, and the two UTF-8 bytes of é become %C3%A9.
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

}  // namespace quillet
