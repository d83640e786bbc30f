#include "pdf/merge/merged_catalog.h"

#include <algorithm>

#include "pdf/merge/made_values.h"
#include "pdf/reader/pdf_lexer.h"
#include "pdf/syntax/pdf_syntax.h"

namespace quillet {
namespace {

// Name-tree leaves hold at most this many names; a tree with more has one
// level of leaves under its root.
constexpr std::size_t kNamesPerLeaf = 512;

void Add(PdfObject& dictionary, const char* key, PdfObject value) {
    dictionary.entries.push_back(DictEntry{key, std::move(value)});
}

// The page labels: each input's ranges from its first page on; an input
// without labels counts its pages on in decimal from their place in the
// merged file, so that the labels of the input before do not run over them.
PdfObject PageLabels(std::vector<MergedLabels>& inputs) {
    std::vector<PdfObject> numbers;
    auto decimal = [&](std::int32_t page, std::int32_t start) {
        PdfObject label = MakeDictionary();
        Add(label, "S", MakeName("D"));
        Add(label, "St", MakeNumber(start));
        numbers.push_back(MakeNumber(page));
        numbers.push_back(std::move(label));
    };
    bool previousCounts = false;  // the range before goes on counting the merged file's pages
    for (MergedLabels& input : inputs) {
        if (!input.has) {
            if (!previousCounts) decimal(input.firstPage, input.firstPage + 1);
            previousCounts = true;
            continue;
        }
        // Pages before the input's first range have no label of their own:
        // a viewer numbers them as the input's pages, from 1.
        if (input.ranges.front().firstPage != 0) decimal(input.firstPage, 1);
        for (PageLabelRange& range : input.ranges) {
            numbers.push_back(MakeNumber(input.firstPage + range.firstPage));
            numbers.push_back(std::move(range.label));
        }
        previousCounts = false;
    }
    PdfObject labels = MakeDictionary();
    Add(labels, "Nums", MakeArray(std::move(numbers)));
    return labels;
}

// A destination kept as text, read back as a value.
PdfObject DestinationValue(const std::string& text) {
    PdfObject value;
    PdfLexer lexer(text.data(), text.size());
    if (!lexer.ReadObject(value)) value = MakeNull();
    return value;
}

// The destinations' name tree, sorted by name as name trees must be. A large
// one has its leaves as objects of their own, written as text, as the values
// wait for the output.
PdfObject DestinationTree(std::vector<std::pair<std::string, std::string>>& destinations, std::int32_t& next,
                          std::vector<std::string>& objects) {
    std::stable_sort(destinations.begin(), destinations.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    PdfObject root = MakeDictionary();
    if (destinations.size() <= kNamesPerLeaf) {
        std::vector<PdfObject> names;
        names.reserve(2 * destinations.size());
        for (const auto& [name, value] : destinations) {
            names.push_back(MakeString(name));
            names.push_back(DestinationValue(value));
        }
        Add(root, "Names", MakeArray(std::move(names)));
        return root;
    }
    std::vector<PdfObject> kids;
    for (std::size_t from = 0; from < destinations.size(); from += kNamesPerLeaf) {
        const std::size_t to = std::min(destinations.size(), from + kNamesPerLeaf);
        std::string leaf = "<</Limits [";
        AppendHexString(leaf, destinations[from].first);
        leaf.push_back(' ');
        AppendHexString(leaf, destinations[to - 1].first);
        leaf.append("] /Names [");
        for (std::size_t i = from; i < to; ++i) {
            if (i > from) leaf.push_back(' ');
            AppendHexString(leaf, destinations[i].first);
            leaf.push_back(' ');
            leaf.append(destinations[i].second);
            std::string().swap(destinations[i].second);
        }
        leaf.append("] >>");
        kids.push_back(MakeReference(next++));
        objects.push_back(std::move(leaf));
    }
    Add(root, "Kids", MakeArray(std::move(kids)));
    return root;
}

PdfObject Form(MergedForm& form) {
    PdfObject out = MakeDictionary();
    Add(out, "Fields", MakeArray(std::move(form.fields)));
    if (form.resources.kind == PdfObjectKind::Dictionary) Add(out, "DR", std::move(form.resources));
    if (form.hasAppearance) Add(out, "DA", MakeString(form.appearance));
    if (form.hasQuadding) Add(out, "Q", MakeNumber(form.quadding));
    if (form.needAppearances) Add(out, "NeedAppearances", MakeBoolean(true));
    if (form.signatureFlags) Add(out, "SigFlags", MakeNumber(form.signatureFlags));
    if (!form.calculationOrder.empty()) Add(out, "CO", MakeArray(std::move(form.calculationOrder)));
    return out;
}

// One configuration for all inputs' layers: groups hidden in their input
// stay hidden. When some input orders its layers for display, the others'
// groups are listed too, so that no input's layers vanish from the list.
PdfObject Layers(MergedLayers& layers) {
    PdfObject config = MakeDictionary();
    const bool anyOrder =
        std::any_of(layers.orders.begin(), layers.orders.end(), [](const auto& order) { return order.first; });
    if (anyOrder) {
        std::vector<PdfObject> order;
        for (auto& [own, items] : layers.orders)
            for (PdfObject& item : items) order.push_back(std::move(item));
        Add(config, "Order", MakeArray(std::move(order)));
    }
    const std::pair<const char*, std::vector<PdfObject>*> lists[] = {
        {"ON", &layers.on}, {"OFF", &layers.off}, {"RBGroups", &layers.radioGroups},
        {"Locked", &layers.locked}, {"AS", &layers.usage}};
    for (const auto& [key, items] : lists)
        if (!items->empty()) Add(config, key, MakeArray(std::move(*items)));
    PdfObject properties = MakeDictionary();
    Add(properties, "OCGs", MakeArray(std::move(layers.groups)));
    Add(properties, "D", std::move(config));
    return properties;
}

}  // namespace

void AppendFeatureEntries(PdfObject& catalog, MergedFeatures& features, std::int32_t& next,
                          std::vector<std::string>& objects) {
    if (features.anyLabels) Add(catalog, "PageLabels", PageLabels(features.labels));
    if (!features.destinations.empty()) {
        PdfObject names = MakeDictionary();
        Add(names, "Dests", DestinationTree(features.destinations, next, objects));
        Add(catalog, "Names", std::move(names));
    }
    if (features.form.present) Add(catalog, "AcroForm", Form(features.form));
    if (features.layers.present) Add(catalog, "OCProperties", Layers(features.layers));
}

}  // namespace quillet
