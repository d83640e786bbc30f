#include "pdf/merge/combine_features.h"

#include <unordered_map>

#include "pdf/merge/made_values.h"
#include "pdf/merge/serialize_value.h"
#include "pdf/syntax/pdf_syntax.h"

namespace quillet {
namespace {

bool IsUtf16(const std::string& text) { return text.size() >= 2 && text[0] == '\xFE' && text[1] == '\xFF'; }

// The first of name, name+2, name+3 … that `taken` does not hold. The
// search for a name goes on where the last one for it ended (`from`), so
// that many inputs sharing many names cost no more than one pass each.
template <typename Key, typename ToKey>
std::string FreeName(const std::string& name, const std::unordered_set<Key>& taken,
                     std::unordered_map<Key, int>& from, ToKey toKey) {
    Key key = toKey(name);
    if (!taken.contains(key)) return name;
    int& number = from.try_emplace(std::move(key), 2).first->second;
    for (;; ++number) {
        std::string candidate = NumberedName(name, number);
        if (!taken.contains(toKey(candidate))) return candidate;
    }
}

std::string FreeDestinationName(const std::string& name, MergedFeatures& merged) {
    return FreeName(name, merged.destinationNames, merged.nextDestinationNumber,
                    [](const std::string& text) { return text; });
}

std::string FreeFieldName(const std::string& name, MergedForm& form) {
    return FreeName(name, form.names, form.nextNumber, FieldNameText);
}

// A destination given by a name of the input: the name as the output calls
// it. A name the input does not define goes nowhere, as in the source, and
// not to another input's destination of that name.
void RenameDestination(PdfObject& destination, const DestinationNames& names, const UnitNames& output) {
    if (destination.kind != PdfObjectKind::Name && destination.kind != PdfObjectKind::String) return;
    const std::int32_t index = names.Find(destination);
    if (index >= 0 && static_cast<std::size_t>(index) < output.destinations.size())
        destination = MakeString(output.destinations[static_cast<std::size_t>(index)]);
    else
        destination = MakeNull();
}

// Shifted copies of `items`, appended to `to`.
void AppendShifted(std::vector<PdfObject>& to, std::vector<PdfObject>& items, std::int32_t base) {
    for (PdfObject& item : items) {
        ShiftReferences(item, base);
        to.push_back(std::move(item));
    }
}

// /DR of several inputs: each resource name once, the first input's counting.
void JoinResources(PdfObject& merged, PdfObject& resources, std::int32_t base) {
    if (resources.kind != PdfObjectKind::Dictionary) return;
    ShiftReferences(resources, base);
    if (merged.kind != PdfObjectKind::Dictionary) {
        merged = std::move(resources);
        return;
    }
    for (DictEntry& category : resources.entries) {
        PdfObject* existing = FindEntry(merged, category.key);
        if (!existing) {
            merged.entries.push_back(std::move(category));
            continue;
        }
        if (existing->kind != PdfObjectKind::Dictionary || category.value.kind != PdfObjectKind::Dictionary) continue;
        for (DictEntry& entry : category.value.entries)
            if (!FindEntry(*existing, entry.key)) existing->entries.push_back(std::move(entry));
    }
}

// The name and the defaults a top-level field is written with: its /T as the
// output names it, and the input's /DA and /Q where the field inherited them
// from the input's form and the output's form has others.
std::string FieldHead(const TopField& field, const std::string& name, const InputForm& form, const MergedForm& merged) {
    std::string head;
    if (field.named) {
        head += "/T ";
        AppendHexString(head, name);
        head += ' ';
    }
    if (!field.ownAppearance && form.hasAppearance && !(merged.hasAppearance && merged.appearance == form.appearance)) {
        head += "/DA ";
        AppendHexString(head, form.appearance);
        head += ' ';
    }
    if (!field.ownQuadding && form.hasQuadding && !(merged.hasQuadding && merged.quadding == form.quadding)) {
        head += "/Q ";
        SerializeNumber(head, form.quadding);
        head += ' ';
    }
    return head;
}

// The same for a field written directly in the input's /Fields.
void SetFieldHead(PdfObject& field, const TopField& top, const std::string& name, const InputForm& form,
                  const MergedForm& merged) {
    if (field.kind != PdfObjectKind::Dictionary) return;
    if (top.named) SetEntry(field, "T", MakeString(name));
    if (!top.ownAppearance && form.hasAppearance && !(merged.hasAppearance && merged.appearance == form.appearance))
        SetEntry(field, "DA", MakeString(form.appearance));
    if (!top.ownQuadding && form.hasQuadding && !(merged.hasQuadding && merged.quadding == form.quadding))
        SetEntry(field, "Q", MakeNumber(form.quadding));
}

}  // namespace

std::u16string FieldNameText(const std::string& name) {
    std::u16string text;
    if (IsUtf16(name)) {
        for (std::size_t i = 2; i + 1 < name.size(); i += 2)
            text.push_back(static_cast<char16_t>((static_cast<unsigned char>(name[i]) << 8) |
                                                 static_cast<unsigned char>(name[i + 1])));
        return text;
    }
    for (unsigned char c : name) text.push_back(c);
    return text;
}

std::string NumberedName(const std::string& name, int number) {
    const std::string suffix = "+" + std::to_string(number);
    std::string out = name;
    if (IsUtf16(name)) {
        for (char c : suffix) {
            out.push_back('\0');
            out.push_back(c);
        }
    } else {
        out += suffix;
    }
    return out;
}

void ShiftReferences(PdfObject& value, std::int32_t base) {
    if (value.kind == PdfObjectKind::Reference) value.refNum += base;
    for (PdfObject& item : value.items) ShiftReferences(item, base);
    for (DictEntry& entry : value.entries) ShiftReferences(entry.value, base);
}

UnitNames NameUnitFeatures(MergedFeatures& merged, UnitFeatures& features, bool contributes) {
    UnitNames out;
    for (const std::string& name : features.destinations.names) {
        std::string chosen = FreeDestinationName(name, merged);
        if (contributes) merged.destinationNames.insert(chosen);
        AppendHexString(out.texts.names.emplace_back(), chosen);
        out.destinations.push_back(std::move(chosen));
    }

    InputForm& form = features.form;
    MergedForm& mergedForm = merged.form;
    if (contributes && form.present) {
        if (!mergedForm.hasAppearance && form.hasAppearance) {
            mergedForm.hasAppearance = true;
            mergedForm.appearance = form.appearance;
        }
        if (!mergedForm.hasQuadding && form.hasQuadding) {
            mergedForm.hasQuadding = true;
            mergedForm.quadding = form.quadding;
        }
    }
    // A name used twice within the input stays one name: the input's fields
    // of that name were one field in the source too.
    std::unordered_map<std::string, std::string> chosen;
    for (TopField& field : form.fields) {
        std::string name;
        if (field.named) {
            auto it = chosen.find(field.name);
            if (it == chosen.end()) it = chosen.emplace(field.name, FreeFieldName(field.name, mergedForm)).first;
            name = it->second;
        }
        out.texts.fieldHeads.push_back(FieldHead(field, name, form, mergedForm));
        SetFieldHead(field.field, field, name, form, mergedForm);
    }
    if (contributes)
        for (const auto& [source, name] : chosen) mergedForm.names.insert(FieldNameText(name));
    return out;
}

void JoinUnitFeatures(MergedFeatures& merged, UnitFeatures& features, const UnitNames& names, std::int32_t base,
                      std::int32_t firstPage, std::int32_t pageCount) {
    DestinationNames& destinations = features.destinations;
    for (std::size_t i = 0; i < destinations.values.size() && i < names.destinations.size(); ++i) {
        PdfObject value = std::move(destinations.values[i]);
        ShiftReferences(value, base);
        std::string text;
        SerializeValue(text, value);
        merged.destinations.emplace_back(names.destinations[i], std::move(text));
    }

    InputForm& form = features.form;
    MergedForm& mergedForm = merged.form;
    if (form.present) {
        mergedForm.present = true;
        for (TopField& field : form.fields) {
            if (!field.listed) continue;
            ShiftReferences(field.field, base);
            mergedForm.fields.push_back(std::move(field.field));
        }
        JoinResources(mergedForm.resources, form.resources, base);
        // The flag makes viewers redraw every field of the merged file, also
        // other inputs' whose appearances are right: only an input with
        // fields to redraw sets it.
        mergedForm.needAppearances = mergedForm.needAppearances || (form.needAppearances && !form.fields.empty());
        // Signatures exist; none of them still signs the merged file, so it is not append-only.
        mergedForm.signatureFlags |= form.signatureFlags & 1;
        AppendShifted(mergedForm.calculationOrder, form.calculationOrder, base);
    }

    MergedLabels labels;
    labels.firstPage = firstPage;
    labels.pageCount = pageCount;
    labels.has = features.hasPageLabels;
    labels.ranges = std::move(features.pageLabels);
    merged.anyLabels = merged.anyLabels || labels.has;
    merged.labels.push_back(std::move(labels));

    InputLayers& layers = features.layers;
    if (layers.present) {
        MergedLayers& out = merged.layers;
        out.present = true;
        for (std::vector<PdfObject>* list : {&layers.groups, &layers.order}) 
            for (PdfObject& item : *list) ShiftReferences(item, base);
        out.orders.emplace_back(layers.hasOrder, layers.hasOrder ? layers.order : layers.groups);
        out.groups.insert(out.groups.end(), layers.groups.begin(), layers.groups.end());
        AppendShifted(out.on, layers.on, base);
        AppendShifted(out.off, layers.off, base);
        AppendShifted(out.radioGroups, layers.radioGroups, base);
        AppendShifted(out.locked, layers.locked, base);
        AppendShifted(out.usage, layers.usage, base);
    }
}

std::vector<OutlineEntry> MergedOutline(UnitFeatures& features, const UnitNames& names, std::int32_t base) {
    std::vector<OutlineEntry> items = std::move(features.outline);
    for (OutlineEntry& item : items) {
        ShiftReferences(item.destination, base);
        ShiftReferences(item.action, base);
        ShiftReferences(item.colour, base);
        RenameDestination(item.destination, features.destinations, names);
        if (item.action.kind == PdfObjectKind::Dictionary) {
            const PdfObject* type = FindEntry(item.action, "S");
            PdfObject* target = FindEntry(item.action, "D");
            if (type && type->kind == PdfObjectKind::Name && type->text == "GoTo" && target)
                RenameDestination(*target, features.destinations, names);
        }
    }
    return items;
}

}  // namespace quillet
