// An input's interactive form: its top-level fields and the form-wide
// defaults (/DR, /DA, /Q, /NeedAppearances, /SigFlags, /CO). XFA is left
// out: it describes the form as it was and would no longer match.
#include <algorithm>
#include <unordered_set>

#include "pdf/merge/input_features.h"

namespace quillet {
namespace {

// Field objects walked at most, so that a hostile tree costs little.
constexpr std::size_t kMaxFormFields = std::size_t{1} << 20;
// Unnamed fields looked through, at most this deep, for the names below them.
constexpr int kMaxUnnamedDepth = 32;

const PdfObject* FormDictionary(PdfDocument& document, const PdfObject& catalog) {
    const PdfObject* form = FindEntry(catalog, "AcroForm");
    if (!form) return nullptr;
    const PdfObject& value = document.DereferenceRef(*form, 1);
    return value.kind == PdfObjectKind::Dictionary ? &value : nullptr;
}

// The value of `key` in a dictionary, resolved, or null.
const PdfObject* Entry(PdfDocument& document, const PdfObject& dictionary, const char* key) {
    const PdfObject* value = FindEntry(dictionary, key);
    return value ? &document.DereferenceRef(*value, 1) : nullptr;
}

// The resource dictionaries of /DR, each copied entry by entry, so that the
// combine stage can join those of several inputs name by name.
PdfObject CopyResources(MergeUnit& unit, PdfDocument& document, ObjectNumberMap& map, const PdfObject& resources) {
    PdfObject out;
    out.kind = PdfObjectKind::Dictionary;
    for (const DictEntry& category : resources.entries) {
        const PdfObject categoryValue = document.Dereference(category.value, 1);
        if (categoryValue.kind != PdfObjectKind::Dictionary) {
            out.entries.push_back(DictEntry{category.key, CopyValue(unit, document, categoryValue, map)});
            continue;
        }
        PdfObject copied;
        copied.kind = PdfObjectKind::Dictionary;
        for (const DictEntry& entry : categoryValue.entries)
            copied.entries.push_back(DictEntry{entry.key, CopyValue(unit, document, entry.value, map)});
        out.entries.push_back(DictEntry{category.key, std::move(copied)});
    }
    return out;
}

// A field has one parent. A field tree that lists a kid twice, shares one
// between parents or loops is walked from /Fields once, each field at its
// first place; its later places are left out of the /Kids that hold them.
// Viewers that walk such a tree as given can take exponential time on it
// (each level listing the same kid twice doubles the walk), and that would
// stall the whole merged file.
void KeepEachFieldOnce(MergeUnit& unit, PdfDocument& document, const std::vector<PdfObject>& topFields) {
    std::unordered_set<std::int32_t> seen;
    std::vector<std::int32_t> stack;
    for (const PdfObject& field : topFields)
        if (field.kind == PdfObjectKind::Reference && seen.insert(field.refNum).second) stack.push_back(field.refNum);
    // Top-level fields first, in their order, then depth-first below each.
    std::reverse(stack.begin(), stack.end());
    while (!stack.empty() && seen.size() < kMaxFormFields) {
        const std::int32_t number = stack.back();
        stack.pop_back();
        const PdfObject& field = document.ResolveObjectRef(number);
        if (field.kind != PdfObjectKind::Dictionary) continue;
        const PdfObject* kids = FindEntry(field, "Kids");
        if (!kids) continue;
        const std::int32_t holder = kids->kind == PdfObjectKind::Reference ? kids->refNum : number;
        const PdfObject& array = document.DereferenceRef(*kids, 1);
        if (array.kind != PdfObjectKind::Array) continue;
        std::vector<bool> kept(array.items.size(), true);
        bool dropped = false;
        std::vector<std::int32_t> below;
        for (std::size_t i = 0; i < array.items.size(); ++i) {
            const PdfObject& kid = array.items[i];
            if (kid.kind != PdfObjectKind::Reference) continue;
            if (seen.insert(kid.refNum).second)
                below.push_back(kid.refNum);
            else
                kept[i] = false, dropped = true;
        }
        if (dropped) unit.sources.keptKids.emplace(holder, std::move(kept));
        stack.insert(stack.end(), below.rbegin(), below.rend());
    }
}

// Below a top-level field without /T, the first named field down each
// branch gives the first part of full names, so its name must differ from
// other inputs' as a top-level name must. Such fields are indexed as
// top-level fields that are not listed in /Fields; only their name may
// change (their /DA and /Q stay as they are).
void IndexNamesBelowUnnamedFields(MergeUnit& unit, PdfDocument& document) {
    InputForm& form = unit.features.form;
    struct Node {
        std::int32_t number;
        int depth;
    };
    std::vector<Node> stack;
    for (std::size_t i = form.fields.size(); i-- > 0;)
        if (!form.fields[i].named && unit.sources.fields[i].kind == PdfObjectKind::Reference)
            stack.push_back(Node{unit.sources.fields[i].refNum, 0});
    std::unordered_set<std::int32_t> seen;
    while (!stack.empty() && seen.size() < kMaxFormFields) {
        const Node node = stack.back();
        stack.pop_back();
        if (!seen.insert(node.number).second || node.depth >= kMaxUnnamedDepth) continue;
        const PdfObject& field = document.ResolveObjectRef(node.number);
        const PdfObject* kids = field.kind == PdfObjectKind::Dictionary ? FindEntry(field, "Kids") : nullptr;
        if (!kids) continue;
        const PdfObject& array = document.DereferenceRef(*kids, 1);
        if (array.kind != PdfObjectKind::Array) continue;
        std::vector<std::int32_t> below;
        for (const PdfObject& kid : array.items)
            if (kid.kind == PdfObjectKind::Reference) below.push_back(kid.refNum);
        std::vector<Node> unnamed;
        for (std::int32_t number : below) {
            const PdfObject& kid = document.ResolveObjectRef(number);
            if (kid.kind != PdfObjectKind::Dictionary) continue;
            const PdfObject* name = Entry(document, kid, "T");
            if (!name || name->kind != PdfObjectKind::String) {
                unnamed.push_back(Node{number, node.depth + 1});
                continue;
            }
            const auto index = static_cast<std::int32_t>(form.fields.size());
            if (!unit.sources.topFields.emplace(number, index).second) continue;
            TopField named;
            named.named = true;
            named.name = name->text;
            named.ownAppearance = named.ownQuadding = true;
            named.listed = false;
            form.fields.push_back(std::move(named));
            unit.sources.fields.push_back(MakeReference(number));
        }
        stack.insert(stack.end(), unnamed.rbegin(), unnamed.rend());
    }
}

}  // namespace

void IndexFormFields(MergeUnit& unit, PdfDocument& document, const PdfObject& catalog) {
    const PdfObject* form = FormDictionary(document, catalog);
    if (!form) return;
    unit.features.form.present = true;
    const PdfObject* fields = Entry(document, *form, "Fields");
    if (!fields || fields->kind != PdfObjectKind::Array) return;
    const std::vector<PdfObject> entries = fields->items;
    for (const PdfObject& entry : entries) {
        const PdfObject& field = document.DereferenceRef(entry, 1);
        if (field.kind != PdfObjectKind::Dictionary) continue;
        TopField top;
        if (const PdfObject* name = Entry(document, field, "T"); name && name->kind == PdfObjectKind::String) {
            top.named = true;
            top.name = name->text;
        }
        top.ownAppearance = FindEntry(field, "DA") != nullptr;
        top.ownQuadding = FindEntry(field, "Q") != nullptr;
        const auto index = static_cast<std::int32_t>(unit.features.form.fields.size());
        if (entry.kind == PdfObjectKind::Reference && !unit.sources.topFields.emplace(entry.refNum, index).second)
            continue;  // listed twice: one field
        unit.features.form.fields.push_back(std::move(top));
        unit.sources.fields.push_back(entry);
    }
    KeepEachFieldOnce(unit, document, unit.sources.fields);
    IndexNamesBelowUnnamedFields(unit, document);
}

void CopyForm(MergeUnit& unit, PdfDocument& document, ObjectNumberMap& map, const PdfObject& catalog) {
    InputForm& form = unit.features.form;
    for (std::size_t i = 0; i < form.fields.size(); ++i) {
        const PdfObject& source = unit.sources.fields[i];
        if (source.kind == PdfObjectKind::Reference) {
            const std::int32_t number = CopyIndirectObject(unit, document, source.refNum, map);
            form.fields[i].field = number > 0 ? MakeReference(number) : MakeNull();
        } else {
            form.fields[i].field = CopyValue(unit, document, source, map);
        }
    }
    const PdfObject* dictionary = FormDictionary(document, catalog);
    if (!dictionary) return;
    const PdfObject values = *dictionary;
    if (const PdfObject* resources = Entry(document, values, "DR"); resources && resources->kind == PdfObjectKind::Dictionary)
        form.resources = CopyResources(unit, document, map, PdfObject(*resources));
    if (const PdfObject* appearance = Entry(document, values, "DA"); appearance && appearance->kind == PdfObjectKind::String) {
        form.hasAppearance = true;
        form.appearance = appearance->text;
    }
    if (const PdfObject* quadding = Entry(document, values, "Q"); quadding && quadding->kind == PdfObjectKind::Number) {
        form.hasQuadding = true;
        form.quadding = quadding->number;
    }
    if (const PdfObject* need = Entry(document, values, "NeedAppearances"))
        form.needAppearances = need->kind == PdfObjectKind::Boolean && need->boolValue;
    if (const PdfObject* flags = Entry(document, values, "SigFlags"); flags && flags->kind == PdfObjectKind::Number)
        form.signatureFlags = ToInt32(flags->number);
    if (const PdfObject* order = Entry(document, values, "CO"); order && order->kind == PdfObjectKind::Array) {
        const std::vector<PdfObject> items = order->items;
        for (const PdfObject& item : items) form.calculationOrder.push_back(CopyValue(unit, document, item, map));
    }
}

}  // namespace quillet
