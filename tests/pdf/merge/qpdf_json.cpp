/*
 * Runs qpdf once in the constructor, keeps its parsed JSON, and answers look-ups from that copy.
 * Resolve turns a reference string into the value it names, and Get builds on it, so callers can
 * walk from dictionary to dictionary without handling references themselves. Links go through
 * LinkPage to DestinationPage, which may consult NamedDestinations and ends in PageOf. Results
 * returned by reference point into the stored JSON, the caller's argument or kNull, so they must
 * not outlive these.
 */
#include "qpdf_json.h"

#include <set>

#include "run_command.h"

namespace quillet::test {

const nlohmann::json QpdfJson::kNull;

QpdfJson::QpdfJson(const std::string& pdfPath) {
    CommandResult result = RunCommand({"qpdf", "--json=2", pdfPath});
    if (result.exitCode != 0 && result.exitCode != 3) return;  // 3: warnings, still described
    // With exceptions turned off, malformed output gives a discarded value, and root_ stays null
    // so that Ok() is false.
    nlohmann::json parsed = nlohmann::json::parse(result.out, nullptr, false);
    if (parsed.is_discarded() || !parsed.contains("qpdf")) return;
    root_ = std::move(parsed);
    // The second element of the "qpdf" array is the object map; Resolve looks up its keys, such as
    // "obj:5 0 R".
    objects_ = root_["qpdf"][1];
}

const nlohmann::json& QpdfJson::Resolve(const nlohmann::json& value) const {
    const nlohmann::json* current = &value;
    // Follows chains, so 5 0 R holding 6 0 R gives the value of 6; ten hops at most keep a
    // circular chain from looping forever.
    for (int hop = 0; hop < 10 && current->is_string(); ++hop) {
        const std::string& text = current->get_ref<const std::string&>();
        if (text.size() < 4 || text.compare(text.size() - 2, 2, " R") != 0) break;
        auto it = objects_.find("obj:" + text);
        if (it == objects_.end()) return kNull;
        if (it->contains("value"))
            current = &(*it)["value"];
        else if (it->contains("stream"))
            current = &(*it)["stream"]["dict"];
        else
            return kNull;
    }
    return *current;
}

const nlohmann::json& QpdfJson::Get(const nlohmann::json& dictionary, const std::string& key) const {
    const nlohmann::json& dict = Resolve(dictionary);
    if (!dict.is_object()) return kNull;
    auto it = dict.find(key);
    return it == dict.end() ? kNull : Resolve(*it);
}

const nlohmann::json& QpdfJson::Catalog() const {
    for (const auto& [key, object] : objects_.items())
        if (object.contains("value") && object["value"].is_object() && object["value"].value("/Type", "") == "/Catalog")
            return object["value"];
    return kNull;
}

int QpdfJson::PageCount() const { return Ok() ? static_cast<int>(root_["pages"].size()) : 0; }

int QpdfJson::PageOf(const nlohmann::json& reference) const {
    if (!reference.is_string()) return 0;
    // The reference is compared as text, so it must be passed unresolved: a page's dictionary
    // would match nothing.
    for (const nlohmann::json& page : root_["pages"])
        if (page["object"] == reference) return page["pageposfrom1"].get<int>();
    return 0;
}

std::vector<nlohmann::json> QpdfJson::Annotations(int page) const {
    std::vector<nlohmann::json> out;
    // PageCount() is 0 without a description, so this also keeps root_ from being indexed while
    // null.
    if (page < 1 || page > PageCount()) return out;
    const nlohmann::json& annots = Get(root_["pages"][page - 1]["object"], "/Annots");
    if (!annots.is_array()) return out;
    for (const nlohmann::json& annot : annots) out.push_back(Resolve(annot));
    return out;
}

std::vector<std::pair<std::string, nlohmann::json>> QpdfJson::NamedDestinations() const {
    std::vector<std::pair<std::string, nlohmann::json>> out;
    std::vector<const nlohmann::json*> stack;
    const nlohmann::json& tree = Get(Get(Catalog(), "/Names"), "/Dests");
    if (!tree.is_null()) stack.push_back(&tree);
    std::set<const nlohmann::json*> seen;
    while (!stack.empty()) {
        const nlohmann::json* node = stack.back();
        stack.pop_back();
        // Nodes are told apart by address, which works because Resolve gives the same stored value
        // for the same reference; a node reached again through a cycle is skipped.
        if (!seen.insert(node).second) continue;
        const nlohmann::json& names = Get(*node, "/Names");
        // Names alternate key and value; an unpaired last key is ignored.
        if (names.is_array())
            for (std::size_t i = 0; i + 1 < names.size(); i += 2)
                out.emplace_back(names[i].get<std::string>(), Resolve(names[i + 1]));
        const nlohmann::json& kids = Get(*node, "/Kids");
        // Pushed in reverse so that the first kid is popped first, keeping tree order.
        if (kids.is_array())
            for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&Resolve(*it));
    }
    return out;
}

int QpdfJson::DestinationPage(const nlohmann::json& destination) const {
    const nlohmann::json& dest = Resolve(destination);
    if (dest.is_array()) return dest.empty() ? 0 : PageOf(dest[0]);
    if (dest.is_object()) return dest.contains("/D") ? DestinationPage(dest["/D"]) : 0;
    if (!dest.is_string()) return 0;
    // A name (/x) or a string (u:x): both are looked up among the named destinations.
    std::string name = dest.get<std::string>();
    // The collected keys have the string form, so /x is looked up as u:x.
    if (name.rfind("/", 0) == 0)
        name = "u:" + name.substr(1);
    for (const auto& [key, value] : NamedDestinations())
        if (key == name) return DestinationPage(value);
    return 0;
}

int QpdfJson::LinkPage(const nlohmann::json& annotation) const {
    if (annotation.contains("/Dest")) return DestinationPage(annotation["/Dest"]);
    const nlohmann::json& action = Get(annotation, "/A");
    if (action.is_object() && action.value("/S", "") == "/GoTo" && action.contains("/D"))
        return DestinationPage(action["/D"]);
    return 0;
}

std::string RenderPage(const std::string& pdfPath, int page) {
    const std::string number = std::to_string(page);
    // Equal first and last page numbers limit the output to one page; at 24 dpi, 612 by 792 points
    // become 204 by 264 pixels.
    CommandResult result = RunCommand({"pdftoppm", "-r", "24", "-f", number, "-l", number, pdfPath});
    return result.exitCode == 0 ? result.out : std::string();
}

}  // namespace quillet::test
