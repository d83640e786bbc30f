/*
 * Turns the clear objects of a merge into encrypted ones and builds the dictionary and trailer
 * text that tell a reader how to decrypt them. The rewrite takes the written bytes object by
 * object: a range is read, parsed back into a value, encrypted, serialized and written to a second
 * object store, which replaces the first only when every step has succeeded. Values that were
 * never written can go through the same encryption directly. The encryption dictionary is built
 * from plain values and must stay in the clear, since a reader needs it before it can decrypt
 * anything.
 */
#include "pdf/merge/encrypted_output.h"

#include <algorithm>

#include "pdf/merge/made_values.h"
#include "pdf/merge/serialize_value.h"
#include "pdf/reader/pdf_lexer.h"
#include "pdf/reader/signature_contents.h"
#include "pdf/syntax/pdf_syntax.h"

namespace quillet {

namespace {

// Works in place and stops at the first failure, so a false result can leave the value partly
// encrypted and the caller must discard it. Running it twice on one value would encrypt the
// strings twice.
bool EncryptStrings(PdfObject& value, const OutputEncryption& encryption) {
    switch (value.kind) {
    case PdfObjectKind::String: {
        CryptData sealed = encryption.EncryptString(value.text);
        if (!sealed.ok()) return false;
        value.text = std::move(sealed.bytes);
        return true;
    }
    case PdfObjectKind::Array:
        return std::all_of(value.items.begin(), value.items.end(),
                           [&](PdfObject& item) { return EncryptStrings(item, encryption); });
    case PdfObjectKind::Dictionary:
    case PdfObjectKind::Stream: {
        // A signature's /Contents stays as it is, while the other strings of the same dictionary
        // are still encrypted.
        const bool signature = KeepsContentsInClear(value);
        return std::all_of(value.entries.begin(), value.entries.end(), [&](DictEntry& entry) {
            return (signature && entry.key == "Contents") || EncryptStrings(entry.value, encryption);
        });
    }
    // Names, numbers, references and the like hold no string data, so they count as done.
    default:
        return true;
    }
}

// Reads the output's pieces from the start, one range after the other.
class PieceReader {
public:
    explicit PieceReader(std::vector<FilePiece> pieces) : pieces_(std::move(pieces)) {}

    // Appends to `out` and moves on by `length`, crossing pieces as needed. With pieces of 10 and
    // 5 bytes, a first read of 12 takes all of the first and 2 of the second, leaving `index_` at
    // 1 and `within_` at 2. There is no way back, so callers must ask for adjoining ranges in
    // order.
    bool Read(std::int64_t length, std::string& out) {
        while (length > 0) {
            if (index_ >= pieces_.size()) return false;
            const FilePiece& piece = pieces_[index_];
            const std::int64_t size =
                piece.fd >= 0 ? piece.length : static_cast<std::int64_t>(piece.bytes.size());
            const std::int64_t take = std::min(length, size - within_);
            if (piece.fd >= 0) {
                if (!ReadFileRange(piece.fd, piece.offset + within_, take, out)) return false;
            } else {
                out.append(piece.bytes.substr(static_cast<std::size_t>(within_), static_cast<std::size_t>(take)));
            }
            within_ += take;
            length -= take;
            // Moving on as soon as a piece is used up keeps `within_` below the current piece's
            // size, and also steps over an empty piece, where `take` is 0.
            if (within_ == size) {
                ++index_;
                within_ = 0;
            }
        }
        return true;
    }

private:
    std::vector<FilePiece> pieces_;
    std::size_t index_ = 0;
    // Bytes already taken from the piece at `index_`.
    std::int64_t within_ = 0;
};

// One object as the merger wrote it ("n 0 obj\n", a value, for a stream its
// data after "stream\n" with /Length, "\nendobj\n") back as a value.
bool ParseWrittenObject(std::string_view text, PdfObject& value) {
    PdfLexer lexer(text.data(), text.size());
    double number = 0.0;
    double generation = 0.0;
    if (!lexer.ReadObjectHeader(number, generation)) return false;
    if (!lexer.ReadObject(value)) return false;
    lexer.SkipWhitespace();
    // The lexer yields a stream's dictionary as a plain one; only the keyword after it tells the
    // two apart.
    if (value.kind != PdfObjectKind::Dictionary || !lexer.LookingAt("stream")) return true;
    lexer.pos += 6;
    if (lexer.pos < lexer.size && lexer.data[lexer.pos] == '\r') ++lexer.pos;
    if (lexer.pos < lexer.size && lexer.data[lexer.pos] == '\n') ++lexer.pos;
    // The length must be a direct number, as no document is at hand here to resolve a reference.
    const PdfObject* length = FindEntry(value, "Length");
    if (!length || length->kind != PdfObjectKind::Number) return false;
    const std::int64_t size = ToInt64(length->number);
    // The sign is tested first, because a negative size cast to unsigned would become a huge one.
    if (size < 0 || static_cast<std::uint64_t>(size) > lexer.size - lexer.pos) return false;
    value.kind = PdfObjectKind::Stream;
    value.streamData = StreamData(std::string(text.substr(lexer.pos, static_cast<std::size_t>(size))));
    return true;
}

}  // namespace

bool EncryptObjectValue(PdfObject& value, const OutputEncryption& encryption) {
    if (!EncryptStrings(value, encryption)) return false;
    if (value.kind != PdfObjectKind::Stream) return true;
    CryptData sealed = encryption.EncryptStream(value.streamData.View());
    if (!sealed.ok()) return false;
    value.streamData = StreamData(std::move(sealed.bytes));
    // The encrypted data may differ in size from the clear data, so the old /Length could cut it
    // short or overrun it.
    SetEntry(value, "Length", MakeNumber(static_cast<double>(value.streamData.size())));
    return true;
}

bool EncryptOutputObjects(OutputObjects& objects, const OutputEncryption& encryption) {
    OutputObjects sealed;
    sealed.SetSpillFolder(objects.SpillFolder());
    // Reserving the same count before the first write makes the rewritten objects start at the
    // same number as before; references between objects are not touched, so they depend on this.
    for (std::int32_t i = 0; i < objects.ReservedCount(); ++i) sealed.ReserveNumber();
    PieceReader reader(objects.Pieces());
    const std::vector<std::int64_t>& offsets = objects.Offsets();
    std::string text;
    std::string body;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        // An object ends where the next begins, and the last one at the total byte count. Offsets
        // 0, 40 and 100 with 130 bytes in all give lengths of 40, 60 and 30.
        const std::int64_t end = i + 1 < offsets.size() ? offsets[i + 1] : objects.ByteCount();
        text.clear();
        if (!reader.Read(end - offsets[i], text)) return false;
        PdfObject value;
        if (!ParseWrittenObject(text, value) || !EncryptObjectValue(value, encryption)) return false;
        body.clear();
        SerializeValue(body, value);
        sealed.WriteObject(body);
    }
    // The objects read from an input that changed meanwhile stay, so that the
    // failure can name it.
    if (sealed.Failed() || !objects.ChangedInput().empty()) return false;
    objects = std::move(sealed);
    return true;
}

// An unset optional leaves its key out altogether.
PdfObject EncryptDictionary(const EncryptValues& values) {
    PdfObject dictionary = MakeDictionary();
    // Appends without looking for an existing key, so each key may be added only once per
    // dictionary.
    auto add = [](PdfObject& to, std::string_view key, PdfObject value) {
        to.entries.push_back(DictEntry{std::string(key), std::move(value)});
    };
    auto name = [&](PdfObject& to, std::string_view key, const std::optional<std::string>& value) {
        if (value) add(to, key, MakeName(*value));
    };
    auto number = [&](PdfObject& to, std::string_view key, const std::optional<std::int64_t>& value) {
        if (value) add(to, key, MakeNumber(static_cast<double>(*value)));
    };
    auto string = [&](std::string_view key, const std::optional<std::string>& value) {
        if (value) add(dictionary, key, MakeString(*value));
    };
    name(dictionary, "Filter", values.filter);
    number(dictionary, "V", values.v);
    number(dictionary, "R", values.r);
    number(dictionary, "Length", values.length);
    if (!values.cryptFilters.empty()) {
        PdfObject filters = MakeDictionary();
        for (const CryptFilterValues& f : values.cryptFilters) {
            PdfObject filter = MakeDictionary();
            name(filter, "AuthEvent", f.authEvent);
            name(filter, "CFM", f.method);
            number(filter, "Length", f.length);
            add(filters, f.name, std::move(filter));
        }
        add(dictionary, "CF", std::move(filters));
    }
    name(dictionary, "StmF", values.stmF);
    name(dictionary, "StrF", values.strF);
    name(dictionary, "EFF", values.eff);
    number(dictionary, "P", values.p);
    string("O", values.o);
    string("U", values.u);
    string("OE", values.oe);
    string("UE", values.ue);
    string("Perms", values.perms);
    // Tests whether the value is set, not whether it is true: an explicit false must be written,
    // because a reader takes a missing entry as true.
    if (values.encryptMetadata) add(dictionary, "EncryptMetadata", MakeBoolean(*values.encryptMetadata));
    return dictionary;
}

// The identifier is written in the clear and must be the one the encryption was set up with, since
// older revisions of the standard handler mix its first string into the key. Both strings are the
// same, as is usual for a newly written file.
std::string EncryptTrailerEntries(std::int32_t number, const OutputEncryption& encryption) {
    std::string entries = "/Encrypt ";
    AppendReference(entries, number, 0);
    entries.append(" /ID [");
    AppendHexString(entries, encryption.documentId());
    entries.push_back(' ');
    AppendHexString(entries, encryption.documentId());
    entries.push_back(']');
    return entries;
}

}  // namespace quillet
