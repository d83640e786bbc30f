#include "pdf/merge/object_copy.h"

#include <string>
#include <utility>

#include "pdf/merge/repeated_keys.h"
#include "pdf/merge/serialize_value.h"
#include "pdf/syntax/pdf_syntax.h"

namespace quillet {
namespace {

std::int32_t MappedNumber(const ObjectNumberMap& map, std::int32_t sourceNumber) {
    auto it = map.find(sourceNumber);
    return it == map.end() ? 0 : it->second;
}

bool HasType(const PdfObject& object, std::string_view type) {
    if (object.kind != PdfObjectKind::Dictionary) return false;
    const PdfObject* value = FindEntry(object, "Type");
    return value && value->kind == PdfObjectKind::Name && value->text == type;
}

// Entries whose references a copy does not follow: a stream's Length (it is
// written anew) and a Parent given as a page-tree node itself. A Parent
// given by reference is followed, and the reference decides (IsDropped).
bool IsNotFollowed(const PdfObject& container, const DictEntry& entry) {
    if (container.kind == PdfObjectKind::Stream && entry.key == "Length") return true;
    return entry.key == "Parent" && HasType(entry.value, "Pages");
}

// Entries a copy leaves out: a stream's Length and a Parent that is a node of
// the page tree: pages hang from the output's own tree, while everything
// else keeps its parent (a widget its field, a pop-up its note).
bool IsDropped(const PdfObject& container, const DictEntry& entry, const ObjectNumberMap& map) {
    if (IsNotFollowed(container, entry)) return true;
    return entry.key == "Parent" && entry.value.kind == PdfObjectKind::Reference &&
           MappedNumber(map, entry.value.refNum) == kPageTreeNode;
}

// A page, also one written as a stream (the page walk takes those too).
bool IsPage(const PdfObject& object) {
    if (object.kind != PdfObjectKind::Dictionary && object.kind != PdfObjectKind::Stream) return false;
    const PdfObject* value = FindEntry(object, "Type");
    return value && value->kind == PdfObjectKind::Name && value->text == "Page";
}

// kPageObject or kPageTreeNode for an object that is not copied as an object
// of its own, 0 for any other. A page collected already counts as a page
// whatever its Type.
std::int32_t NotCopiedKind(const UnitObjects& out, std::int32_t sourceNumber, const PdfObject& object) {
    if (IsPage(object) || out.PageNumber(sourceNumber) > 0) return kPageObject;
    if (HasType(object, "Pages")) return kPageTreeNode;
    return 0;
}

// A reference to the copy of source object `sourceNumber`. Every reference a
// copy writes has been numbered; one that has not would be written as object
// 0, which no unit has.
void AppendCopiedReference(UnitObjects& out, const ObjectNumberMap& map, std::int32_t sourceNumber) {
    const std::int32_t number = MappedNumber(map, sourceNumber);
    if (number > 0)
        out.AppendReference(number);
    else if (number == kPageObject)
        out.AppendPageReference(sourceNumber);
    else if (number == kPageTreeNode)
        out.Text().append("null");
    else
        AppendReference(out.Text(), 0, 0);
}

}  // namespace

// Builds the copy of `value` once every reference in it has an output number.
PdfObject MappedCopy(const UnitObjects& out, const PdfObject& value, const ObjectNumberMap& map) {
    switch (value.kind) {
    case PdfObjectKind::Array: {
        PdfObject copy;
        copy.kind = PdfObjectKind::Array;
        copy.items.reserve(value.items.size());
        for (const PdfObject& item : value.items) copy.items.push_back(MappedCopy(out, item, map));
        return copy;
    }
    case PdfObjectKind::Dictionary:
    case PdfObjectKind::Stream: {
        PdfObject copy;
        copy.kind = value.kind;
        const RepeatedKeys repeated(value.entries);
        for (std::size_t i = 0; i < value.entries.size(); ++i) {
            const DictEntry& entry = value.entries[i];
            if (!IsDropped(value, entry, map) && !repeated(i))
                copy.entries.push_back(DictEntry{entry.key, MappedCopy(out, entry.value, map)});
        }
        if (value.kind == PdfObjectKind::Stream) {
            // The copy owns its bytes: it is kept after the document (and
            // the file mapped for it) is gone.
            copy.streamData = StreamData(std::string(value.streamData.View()));
            copy.entries.push_back(DictEntry{"Length", MakeNumber(static_cast<double>(value.streamData.size()))});
        }
        return copy;
    }
    case PdfObjectKind::Reference: {
        const std::int32_t number = MappedNumber(map, value.refNum);
        if (number == kPageObject) {
            const std::int32_t page = out.PageNumber(value.refNum);
            return page > 0 ? MakeReference(page) : MakeNull();
        }
        return number == kPageTreeNode ? MakeNull() : MakeReference(number);
    }
    default:
        return value;
    }
}

namespace {

bool IsGoToAction(const PdfObject& dictionary) {
    const PdfObject* type = FindEntry(dictionary, "S");
    return type && type->kind == PdfObjectKind::Name && type->text == "GoTo";
}

// A copied dictionary's entries, without the closing brackets. A name used
// as a destination within the input (a link's /Dest, a GoTo action's /D)
// becomes a mark: a later input's name may be renamed. One the input does
// not define went nowhere and still does (null). A top-level field's
// /T is left out: its mark goes after the entries (WriteCopiedObject).
// An array without the items `kept` leaves out.
void SerializeKeptItems(MergeUnit& unit, const PdfObject& array, const std::vector<bool>& kept,
                        const ObjectNumberMap& map) {
    std::string& text = unit.objects.Text();
    text.push_back('[');
    bool first = true;
    for (std::size_t i = 0; i < array.items.size(); ++i) {
        if (i < kept.size() && !kept[i]) continue;
        if (!first) text.push_back(' ');
        first = false;
        SerializeCopiedValue(unit, array.items[i], map);
    }
    text.push_back(']');
}

void SerializeCopiedEntries(MergeUnit& unit, const PdfObject& value, const ObjectNumberMap& map,
                            bool topField = false, const std::vector<bool>* keptKids = nullptr) {
    UnitObjects& out = unit.objects;
    std::string& text = out.Text();
    text.append("<<");
    const bool goTo = IsGoToAction(value);
    const RepeatedKeys repeated(value.entries);
    for (std::size_t i = 0; i < value.entries.size(); ++i) {
        const DictEntry& entry = value.entries[i];
        if (IsDropped(value, entry, map) || repeated(i) || (topField && entry.key == "T")) continue;
        text.push_back('/');
        text.append(entry.key);
        text.push_back(' ');
        const bool destination = entry.key == "Dest" || (goTo && entry.key == "D");
        const bool byName = destination && (entry.value.kind == PdfObjectKind::Name ||
                                            entry.value.kind == PdfObjectKind::String);
        const std::int32_t name = byName ? unit.features.destinations.Find(entry.value) : -1;
        if (name >= 0)
            out.AppendMark(UnitObjects::MarkKind::Name, name);
        else if (byName)
            text.append("null");  // a name the input does not define must not land in another input's pages
        else if (keptKids && entry.key == "Kids" && entry.value.kind == PdfObjectKind::Array)
            SerializeKeptItems(unit, entry.value, *keptKids, map);
        else
            SerializeCopiedValue(unit, entry.value, map);
        text.push_back(' ');
    }
}

// A copied stream up to its data: the dictionary with the new Length last.
void SerializeCopiedStreamHead(MergeUnit& unit, const PdfObject& stream, const ObjectNumberMap& map) {
    SerializeCopiedEntries(unit, stream, map);
    std::string& text = unit.objects.Text();
    text.append("/Length ");
    SerializeNumber(text, static_cast<double>(stream.streamData.size()));
    text.append(" >>\nstream\n");
}

// The source object `number` as the copy reads it, without copying it out of
// the document's cache (stream data go from there straight into the output).
const PdfObject& SourceObject(PdfDocument& document, std::int32_t number) {
    return document.ResolveObjectRef(number);
}

void WriteCopiedObject(MergeUnit& unit, PdfDocument& document, std::int32_t sourceNumber,
                       const ObjectNumberMap& map) {
    UnitObjects& out = unit.objects;
    const PdfObject& object = SourceObject(document, sourceNumber);
    out.BeginObject();
    auto topField = unit.sources.topFields.find(sourceNumber);
    auto keptKids = unit.sources.keptKids.find(sourceNumber);
    const std::vector<bool>* kept = keptKids == unit.sources.keptKids.end() ? nullptr : &keptKids->second;
    if (topField != unit.sources.topFields.end() && object.kind == PdfObjectKind::Dictionary) {
        SerializeCopiedEntries(unit, object, map, true, kept);
        out.AppendMark(UnitObjects::MarkKind::FieldHead, topField->second);
        out.Text().append(">>");
    } else if (kept && object.kind == PdfObjectKind::Dictionary) {
        SerializeCopiedEntries(unit, object, map, false, kept);
        out.Text().append(">>");
    } else if (kept && object.kind == PdfObjectKind::Array) {
        SerializeKeptItems(unit, object, *kept, map);
    } else if (object.kind == PdfObjectKind::Stream) {
        SerializeCopiedStreamHead(unit, object, map);
        if (object.streamData.size() >= UnitObjects::kOwnPieceBytes) {
            // Large data are never copied: data of the file are copied to the
            // output from there when it is written, others are moved out of
            // the cache. Nothing holds on to a stream, so the entry may go.
            StreamData data = document.TakeStreamData(sourceNumber);  // `object` is gone from here on
            std::shared_ptr<const InputFile> file = document.SourceFile();
            if (data.IsInFile() && file)
                out.AppendFileRange(std::move(file), data.FileOffset(), data.size());
            else
                out.AppendData(std::move(data.Bytes()));
        } else {
            out.Text().append(object.streamData);
        }
        out.Text().append("\nendstream");
    } else {
        SerializeCopiedValue(unit, object, map);
    }
    out.EndObject();
}

}  // namespace

// Writes what SerializeValue(MappedCopy(value)) would write, without building
// the copy.
void SerializeCopiedValue(MergeUnit& unit, const PdfObject& value, const ObjectNumberMap& map) {
    UnitObjects& out = unit.objects;
    switch (value.kind) {
    case PdfObjectKind::Array:
        out.Text().push_back('[');
        for (std::size_t i = 0; i < value.items.size(); ++i) {
            if (i > 0) out.Text().push_back(' ');
            SerializeCopiedValue(unit, value.items[i], map);
        }
        out.Text().push_back(']');
        break;
    case PdfObjectKind::Dictionary:
        SerializeCopiedEntries(unit, value, map);
        out.Text().append(">>");
        break;
    case PdfObjectKind::Stream:
        SerializeCopiedStreamHead(unit, value, map);
        out.Text().append(value.streamData);
        out.Text().append("\nendstream");
        break;
    case PdfObjectKind::Reference:
        AppendCopiedReference(out, map, value.refNum);
        break;
    default:
        SerializeValue(out.Text(), value);
        break;
    }
}

void CollectCopiedReferences(const PdfObject& value, std::vector<std::int32_t>& out) {
    switch (value.kind) {
    case PdfObjectKind::Array:
        for (const PdfObject& item : value.items) CollectCopiedReferences(item, out);
        break;
    case PdfObjectKind::Dictionary:
    case PdfObjectKind::Stream: {
        const RepeatedKeys repeated(value.entries);
        for (std::size_t i = 0; i < value.entries.size(); ++i)
            if (!IsNotFollowed(value, value.entries[i]) && !repeated(i))
                CollectCopiedReferences(value.entries[i].value, out);
        break;
    }
    case PdfObjectKind::Reference:
        out.push_back(value.refNum);
        break;
    default:
        break;
    }
}

std::int32_t CopyIndirectObject(MergeUnit& unit, PdfDocument& document, std::int32_t sourceNumber,
                                ObjectNumberMap& map) {
    if (auto it = map.find(sourceNumber); it != map.end()) return it->second;

    // Depth-first numbering with an explicit stack. A frame holds the
    // references of one object still to be followed; a number is reserved
    // when its first reference is met, exactly as a recursive copy would.
    struct Frame {
        std::vector<std::int32_t> references;
        std::size_t next = 0;
    };
    std::vector<Frame> stack;
    std::vector<std::int32_t> order;  // source numbers in output-number order
    auto reserve = [&](std::int32_t number) {
        const PdfObject& object = SourceObject(document, number);
        if (const std::int32_t kind = NotCopiedKind(unit.objects, number, object)) {
            map.emplace(number, kind);
            return;
        }
        map.emplace(number, unit.objects.ReserveNumber());
        order.push_back(number);
        Frame frame;
        CollectCopiedReferences(object, frame.references);
        stack.push_back(std::move(frame));
    };
    reserve(sourceNumber);
    const std::int32_t result = map[sourceNumber];
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.references.size()) {
            stack.pop_back();
            continue;
        }
        std::int32_t number = top.references[top.next++];
        if (!map.contains(number)) reserve(number);
    }

    // Every object reserved above is now final; they follow one another in
    // number order, so they can be written straight away.
    for (std::int32_t number : order) {
        WriteCopiedObject(unit, document, number, map);
        unit.written.push_back(number);
    }
    return result;
}

void CopyReferencedObjects(MergeUnit& unit, PdfDocument& document, const PdfObject& value,
                           ObjectNumberMap& map) {
    std::vector<std::int32_t> references;
    CollectCopiedReferences(value, references);
    for (std::int32_t number : references) CopyIndirectObject(unit, document, number, map);
}

PdfObject CopyValue(MergeUnit& unit, PdfDocument& document, const PdfObject& value, ObjectNumberMap& map) {
    CopyReferencedObjects(unit, document, value, map);
    return MappedCopy(unit.objects, value, map);
}

}  // namespace quillet
