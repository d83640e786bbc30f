// An input's optional content: its groups and its default configuration, as
// lists the combine stage joins with those of the other inputs. A base state
// of OFF is turned into an explicit list of hidden groups, since the output's
// configuration has one base state for all inputs. Alternate configurations
// (/Configs) are not kept.
#include <unordered_set>

#include "pdf/merge/input_features.h"

namespace quillet {
namespace {

// The items of an array (resolved) copied into the unit's numbering.
std::vector<PdfObject> CopyItems(MergeUnit& unit, PdfDocument& document, ObjectNumberMap& map, const PdfObject* array) {
    std::vector<PdfObject> out;
    if (!array) return out;
    const PdfObject value = document.Dereference(*array, 1);
    if (value.kind != PdfObjectKind::Array) return out;
    out.reserve(value.items.size());
    for (const PdfObject& item : value.items) out.push_back(CopyValue(unit, document, item, map));
    return out;
}

bool IsName(const PdfObject* value, const char* name) {
    return value && value->kind == PdfObjectKind::Name && value->text == name;
}

}  // namespace

void CopyLayers(MergeUnit& unit, PdfDocument& document, ObjectNumberMap& map, const PdfObject& catalog) {
    const PdfObject* properties = FindEntry(catalog, "OCProperties");
    if (!properties) return;
    const PdfObject dictionary = document.Dereference(*properties, 1);
    if (dictionary.kind != PdfObjectKind::Dictionary) return;
    InputLayers& layers = unit.features.layers;
    layers.present = true;
    // Groups are objects of their own (content refers to them): direct ones are not groups.
    for (const PdfObject& group : CopyItems(unit, document, map, FindEntry(dictionary, "OCGs")))
        if (group.kind == PdfObjectKind::Reference) layers.groups.push_back(group);

    const PdfObject config = [&] {
        const PdfObject* value = FindEntry(dictionary, "D");
        return value ? document.Dereference(*value, 1) : PdfObject();
    }();
    if (config.kind != PdfObjectKind::Dictionary) return;
    if (const PdfObject* order = FindEntry(config, "Order")) {
        layers.hasOrder = true;
        layers.order = CopyItems(unit, document, map, order);
    }
    layers.on = CopyItems(unit, document, map, FindEntry(config, "ON"));
    layers.off = CopyItems(unit, document, map, FindEntry(config, "OFF"));
    if (const PdfObject* base = FindEntry(config, "BaseState"); IsName(base ? &document.DereferenceRef(*base, 1) : nullptr, "OFF")) {
        // Every group not listed as shown is hidden.
        std::unordered_set<std::int32_t> shown;
        for (const PdfObject& group : layers.on)
            if (group.kind == PdfObjectKind::Reference) shown.insert(group.refNum);
        layers.off.clear();
        for (const PdfObject& group : layers.groups)
            if (!shown.contains(group.refNum)) layers.off.push_back(group);
    }
    layers.radioGroups = CopyItems(unit, document, map, FindEntry(config, "RBGroups"));
    layers.locked = CopyItems(unit, document, map, FindEntry(config, "Locked"));
    layers.usage = CopyItems(unit, document, map, FindEntry(config, "AS"));
}

}  // namespace quillet
