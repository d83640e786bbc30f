/*
 * Reads the installation's .xcd files by searching their text for fixed markers, without an XML
 * parser. ReadOfficeRegistry goes through the folder, takes the version from main.xcd and lets
 * each file it could read add its providers to one shared list without duplicates.
 * WriteOfficeProfile turns the result into a version entry and removals. Whatever can't be found
 * or read is left out, so the result may be partly or wholly empty.
 */
#include "platform/office/office_registry.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/files.h"
#include "platform/utf.h"

namespace quillet {
namespace {

// 64 MiB, the size limit handed to ReadWholeFile for each file.
constexpr std::uint64_t kMaxRegistryFile = 64u << 20;

// The URL schemes of content providers that read only what is on this
// machine or inside the document; every other provider goes.
constexpr std::array<std::string_view, 9> kLocalSchemes = {
    "file",          "vnd.sun.star.hier",      "vnd.sun.star.help",
    "vnd.sun.star.pkg", "vnd.sun.star.expand", "vnd.sun.star.tdoc",
    "vnd.sun.star.zip", "vnd.sun.star.extension", "vnd.libreoffice.image"};

// One to 32 digits and dots: "7.4" passes, "7.4-rc" does not. AppendItem relies on this, as it
// writes the version unescaped.
bool IsVersionText(std::string_view v) {
    if (v.empty() || v.size() > 32) return false;
    return std::all_of(v.begin(), v.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

// The text of the first <value> after `at`, when it comes within `within`
// bytes.
std::string_view ValueAfter(std::string_view xml, std::size_t at, std::size_t within) {
    // `within` limits the distance from `at` to the opening tag, not the length of the value, so
    // that a value belonging to some later property is not picked up. A missing tag gives the same
    // empty view as an empty value.
    auto open = xml.find("<value>", at);
    if (open == std::string_view::npos || open - at > within) return {};
    open += 7;
    auto close = xml.find("</value>", open);
    return close == std::string_view::npos ? std::string_view() : xml.substr(open, close - open);
}

std::string SetupVersion(std::string_view xml) {
    constexpr std::string_view prop = "<prop oor:name=\"ooSetupVersion\">";
    auto at = xml.find(prop);
    if (at == std::string_view::npos) return {};
    std::string_view version = ValueAfter(xml, at + prop.size(), 200);
    return IsVersionText(version) ? std::string(version) : std::string();
}

// Every provider node of the UCB configuration in `xml` whose URL template
// is not a local scheme.
void AddRemoteProviders(std::string_view xml, std::vector<std::string>& names) {
    constexpr std::string_view component = "oor:name=\"Configuration\" oor:package=\"org.openoffice.ucb\"";
    constexpr std::string_view node = "<node oor:name=\"";
    constexpr std::string_view templ = "<prop oor:name=\"URLTemplate\"";
    for (auto start = xml.find(component); start != std::string_view::npos;
         start = xml.find(component, start + component.size())) {
        // The search stays inside this component, so nodes of other components in the same file
        // are never taken for providers.
        auto end = xml.find("</oor:component-data>", start);
        if (end == std::string_view::npos) return;
        const std::string_view block = xml.substr(start, end - start);
        for (auto at = block.find(node); at != std::string_view::npos;) {
            const auto nameAt = at + node.size();
            const auto nameEnd = block.find('"', nameAt);
            if (nameEnd == std::string_view::npos) break;
            const auto next = block.find(node, nameEnd);
            const auto templAt = block.find(templ, nameEnd);
            // A provider's own node holds its URL template before the next node starts.
            if (templAt != std::string_view::npos && templAt < next) {
                const std::string_view scheme = ValueAfter(block, templAt, 200);
                const std::string name(block.substr(nameAt, nameEnd - nameAt));
                // The whole template must equal a listed scheme. One without a readable value
                // yields an empty scheme, matches nothing and therefore counts as remote.
                if (std::find(kLocalSchemes.begin(), kLocalSchemes.end(), scheme) == kLocalSchemes.end() &&
                    std::find(names.begin(), names.end(), name) == names.end())
                    names.push_back(name);
            }
            at = next;
        }
    }
}

}  // namespace

OfficeRegistry ReadOfficeRegistry(const std::string& programDir) {
    OfficeRegistry registry;
    // The registry lies beside the program folder: "/opt/office/program" leads to
    // "/opt/office/share/registry/". A path without a slash has no parent to look in.
    auto slash = programDir.find_last_of('/');
    if (slash == std::string::npos) return registry;
    const std::u16string folder = FromUtf8(programDir.substr(0, slash) + "/share/registry/");
    for (const FolderEntry& entry : ListFolder(folder)) {
        if (entry.type != EntryType::File || !entry.name.ends_with(u".xcd")) continue;
        std::string xml;
        if (ReadWholeFile(folder + entry.name, xml, kMaxRegistryFile) != ReadStatus::Ok) continue;
        if (entry.name == u"main.xcd") registry.setupVersion = SetupVersion(xml);
        AddRemoteProviders(xml, registry.remoteProviders);
    }
    return registry;
}

}  // namespace quillet
