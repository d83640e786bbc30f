#include "pdf/merge/object_copy.h"

#include <string>
#include <utility>

#include "pdf/merge/serialize_value.h"
#include "pdf/syntax/pdf_syntax.h"

namespace quillet {
namespace {

bool IsDropped(const PdfObject& container, const std::string& key) {
    if (key == "Parent") return true;
    return container.kind == PdfObjectKind::Stream && key == "Length";
}

std::int32_t MappedNumber(const ObjectNumberMap& map, std::int32_t sourceNumber) {
    auto it = map.find(sourceNumber);
    return it == map.end() ? 0 : it->second;
}

// Builds the copy of `value` once every reference in it has an output number.
PdfObject MappedCopy(const PdfObject& value, const ObjectNumberMap& map) {
    switch (value.kind) {
    case PdfObjectKind::Array: {
        PdfObject copy;
        copy.kind = PdfObjectKind::Array;
        copy.items.reserve(value.items.size());
        for (const PdfObject& item : value.items) copy.items.push_back(MappedCopy(item, map));
        return copy;
    }
    case PdfObjectKind::Dictionary:
    case PdfObjectKind::Stream: {
        PdfObject copy;
        copy.kind = value.kind;
        for (const DictEntry& entry : value.entries)
            if (!IsDropped(value, entry.key))
                copy.entries.push_back(DictEntry{entry.key, MappedCopy(entry.value, map)});
        if (value.kind == PdfObjectKind::Stream) {
            copy.streamData = value.streamData;
            copy.entries.push_back(DictEntry{"Length", MakeNumber(static_cast<double>(value.streamData.size()))});
        }
        return copy;
    }
    case PdfObjectKind::Reference:
        return MakeReference(MappedNumber(map, value.refNum));
    default:
        return value;
    }
}

// A copied dictionary's entries, without the closing brackets.
void SerializeCopiedEntries(std::string& out, const PdfObject& value, const ObjectNumberMap& map) {
    out.append("<<");
    for (const DictEntry& entry : value.entries) {
        if (IsDropped(value, entry.key)) continue;
        out.push_back('/');
        out.append(entry.key);
        out.push_back(' ');
        SerializeCopiedValue(out, entry.value, map);
        out.push_back(' ');
    }
}

// A copied stream up to its data: the dictionary with the new Length last.
void SerializeCopiedStreamHead(std::string& out, const PdfObject& stream, const ObjectNumberMap& map) {
    SerializeCopiedEntries(out, stream, map);
    out.append("/Length ");
    SerializeNumber(out, static_cast<double>(stream.streamData.size()));
    out.append(" >>\nstream\n");
}

// The source object `number` as the copy reads it, without copying it out of
// the document's cache (stream data go from there straight into the output).
const PdfObject& SourceObject(PdfDocument& document, std::int32_t number) {
    return document.ResolveObjectRef(number);
}

void WriteCopiedObject(PdfMerger& merger, PdfDocument& document, std::int32_t sourceNumber,
                       const ObjectNumberMap& map) {
    const PdfObject& object = SourceObject(document, sourceNumber);
    OutputObjects& out = merger.objects;
    std::string& text = out.Scratch();
    text.clear();
    out.BeginObject();
    if (object.kind == PdfObjectKind::Stream) {
        SerializeCopiedStreamHead(text, object, map);
        out.Append(std::string_view(text));
        // Large data are moved out of the document's cache instead of being
        // copied; nothing holds on to a stream, so the entry may go at once.
        if (object.streamData.size() >= OutputObjects::kOwnSegmentBytes)
            out.Append(document.TakeStreamData(sourceNumber));  // `object` is gone from here on
        else
            out.Append(std::string_view(object.streamData));
        out.Append(std::string_view("\nendstream"));
    } else {
        SerializeCopiedValue(text, object, map);
        out.Append(std::string_view(text));
    }
    out.EndObject();
}

}  // namespace

// Writes what SerializeValue(MappedCopy(value)) would write, without building
// the copy.
void SerializeCopiedValue(std::string& out, const PdfObject& value, const ObjectNumberMap& map) {
    switch (value.kind) {
    case PdfObjectKind::Array:
        out.push_back('[');
        for (std::size_t i = 0; i < value.items.size(); ++i) {
            if (i > 0) out.push_back(' ');
            SerializeCopiedValue(out, value.items[i], map);
        }
        out.push_back(']');
        break;
    case PdfObjectKind::Dictionary:
        SerializeCopiedEntries(out, value, map);
        out.append(">>");
        break;
    case PdfObjectKind::Stream:
        SerializeCopiedStreamHead(out, value, map);
        out.append(value.streamData);
        out.append("\nendstream");
        break;
    case PdfObjectKind::Reference:
        AppendReference(out, MappedNumber(map, value.refNum), 0);
        break;
    default:
        SerializeValue(out, value);
        break;
    }
}

void CollectCopiedReferences(const PdfObject& value, std::vector<std::int32_t>& out) {
    switch (value.kind) {
    case PdfObjectKind::Array:
        for (const PdfObject& item : value.items) CollectCopiedReferences(item, out);
        break;
    case PdfObjectKind::Dictionary:
    case PdfObjectKind::Stream:
        for (const DictEntry& entry : value.entries)
            if (!IsDropped(value, entry.key)) CollectCopiedReferences(entry.value, out);
        break;
    case PdfObjectKind::Reference:
        out.push_back(value.refNum);
        break;
    default:
        break;
    }
}

std::int32_t CopyIndirectObject(PdfMerger& merger, PdfDocument& document, std::int32_t sourceNumber,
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
        map.emplace(number, merger.objects.ReserveNumber());
        order.push_back(number);
        Frame frame;
        CollectCopiedReferences(SourceObject(document, number), frame.references);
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
        WriteCopiedObject(merger, document, number, map);
        merger.written.push_back(number);
    }
    return result;
}

void CopyReferencedObjects(PdfMerger& merger, PdfDocument& document, const PdfObject& value,
                           ObjectNumberMap& map) {
    std::vector<std::int32_t> references;
    CollectCopiedReferences(value, references);
    for (std::int32_t number : references) CopyIndirectObject(merger, document, number, map);
}

PdfObject CopyValue(PdfMerger& merger, PdfDocument& document, const PdfObject& value, ObjectNumberMap& map) {
    CopyReferencedObjects(merger, document, value, map);
    return MappedCopy(value, map);
}

}  // namespace quillet
