#pragma once
// A merged file as qpdf sees it (qpdf --json=2): its objects, pages,
// outline, form fields and page labels, with the few look-ups the tests need
// to follow links and names the way a viewer does. An independent reader,
// so that the merger's output is judged by code we did not write.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace quillet::test {

class QpdfJson {
public:
    explicit QpdfJson(const std::string& pdfPath);

    // False when qpdf did not give a description of the file.
    bool Ok() const { return !root_.is_null(); }
    const nlohmann::json& Root() const { return root_; }

    // The value of an object given as "N 0 R" (null when there is none); any
    // other value is returned as it is.
    const nlohmann::json& Resolve(const nlohmann::json& value) const;
    const nlohmann::json& Catalog() const;
    // An entry of a dictionary value (resolved), or null.
    const nlohmann::json& Get(const nlohmann::json& dictionary, const std::string& key) const;

    int PageCount() const;
    // The page number (from 1) of a page given as "N 0 R", 0 for none.
    int PageOf(const nlohmann::json& reference) const;
    // The annotations of page `page` (from 1), resolved, in /Annots order.
    std::vector<nlohmann::json> Annotations(int page) const;
    // Where a destination lands: an explicit one ([page …]), a name or
    // string looked up in the /Names /Dests tree, or a dictionary with /D.
    // The page number from 1, 0 when it lands nowhere.
    int DestinationPage(const nlohmann::json& destination) const;
    // Where a link annotation (its /Dest, or its /A GoTo action) lands.
    int LinkPage(const nlohmann::json& annotation) const;
    // The /Names /Dests entries as (key as qpdf writes it, value), in tree order.
    std::vector<std::pair<std::string, nlohmann::json>> NamedDestinations() const;

private:
    nlohmann::json root_;
    nlohmann::json objects_;  // "obj:N 0 R" -> {"value": …} or {"stream": …}
    static const nlohmann::json kNull;
};

// The page rendered by pdftoppm at a low resolution, as PPM bytes; empty when
// pdftoppm fails.
std::string RenderPage(const std::string& pdfPath, int page);

}  // namespace quillet::test
