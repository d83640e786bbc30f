/*
 * Turns a parsed PDF value into file syntax by appending to the caller's string, recursing through
 * array items and dictionary entries; references are written as references, not followed, so the
 * target objects must be written separately.
 */
#include "pdf/merge/serialize_value.h"

#include "pdf/syntax/pdf_syntax.h"

namespace quillet {

void SerializeNumber(std::string& out, double value) { AppendExactNumber(out, value); }

namespace {

// Leaves the dictionary open, since a stream needs more after its closing marks: an entry Type
// with the name Page gives "<</Type /Page ", and the caller adds ">>". Repeated keys are all
// written.
void SerializeEntries(std::string& out, const PdfObject& value) {
    out.append("<<");
    for (const DictEntry& entry : value.entries) {
        out.push_back('/');
        out.append(entry.key);
        out.push_back(' ');
        SerializeValue(out, entry.value);
        out.push_back(' ');
    }
}

}  // namespace

// Nesting is bounded by the parser's depth limit (and by the merger's own
// shallow objects), so plain recursion is safe here.
void SerializeValue(std::string& out, const PdfObject& value) {
    switch (value.kind) {
    case PdfObjectKind::Null:
        out.append("null");
        break;
    case PdfObjectKind::Boolean:
        out.append(value.boolValue ? "true" : "false");
        break;
    case PdfObjectKind::Number:
        SerializeNumber(out, value.number);
        break;
    case PdfObjectKind::Name:
        out.push_back('/');
        out.append(value.text);
        break;
    case PdfObjectKind::String:
        AppendHexString(out, value.text);
        break;
    case PdfObjectKind::Array:
        out.push_back('[');
        for (std::size_t i = 0; i < value.items.size(); ++i) {
            // Without the space, the numbers 1 and 2 would read back as 12.
            if (i > 0) out.push_back(' ');
            SerializeValue(out, value.items[i]);
        }
        out.push_back(']');
        break;
    case PdfObjectKind::Dictionary:
        SerializeEntries(out, value);
        out.append(">>");
        break;
    case PdfObjectKind::Reference:
        AppendReference(out, value.refNum, value.refGen);
        break;
    case PdfObjectKind::Stream:
        // Length is written as the entries hold it, not computed here, so it must already match
        // streamData.
        SerializeEntries(out, value);
        out.append(">>\nstream\n");
        out.append(value.streamData);
        out.append("\nendstream");
        break;
    }
}

}  // namespace quillet
