// Opening an encrypted file: the trailer's /Encrypt dictionary read into
// plain values, the standard security handler opened with the empty user
// password and the first /ID string, and the refusal when it does not open.
#include <string_view>

#include "pdf/crypt/refusal_text.h"
#include "pdf/crypt/standard_security.h"
#include "pdf/reader/pdf_document.h"
#include "platform/utf.h"

namespace quillet {

namespace {

// The encryption dictionary's values are read before decryption is set up,
// so references among them resolve in the clear, as they are stored.
class EncryptReader {
public:
    EncryptReader(PdfDocument& document, const PdfObject& dictionary)
        : document_(document), dictionary_(dictionary) {}

    const PdfObject* Value(const PdfObject& from, std::string_view key) {
        const PdfObject* value = FindEntry(from, key);
        return value ? &document_.DereferenceRef(*value, 1) : nullptr;
    }
    template <typename T>
    void Name(std::string_view key, T& out, const PdfObject* from = nullptr) {
        const PdfObject* value = Value(from ? *from : dictionary_, key);
        if (value && value->kind == PdfObjectKind::Name) out = value->text;
    }
    void String(std::string_view key, std::optional<std::string>& out) {
        const PdfObject* value = Value(dictionary_, key);
        if (value && value->kind == PdfObjectKind::String) out = value->text;
    }
    void Number(std::string_view key, std::optional<std::int64_t>& out, const PdfObject* from = nullptr) {
        const PdfObject* value = Value(from ? *from : dictionary_, key);
        if (value && value->kind == PdfObjectKind::Number) out = ToInt64(value->number);
    }
    void Boolean(std::string_view key, std::optional<bool>& out) {
        const PdfObject* value = Value(dictionary_, key);
        if (value && value->kind == PdfObjectKind::Boolean) out = value->boolValue;
    }

    EncryptValues Read() {
        EncryptValues values;
        Name("Filter", values.filter);
        Name("SubFilter", values.subFilter);
        Number("V", values.v);
        Number("R", values.r);
        Number("Length", values.length);
        Number("P", values.p);
        String("O", values.o);
        String("U", values.u);
        String("OE", values.oe);
        String("UE", values.ue);
        String("Perms", values.perms);
        Boolean("EncryptMetadata", values.encryptMetadata);
        Name("StmF", values.stmF);
        Name("StrF", values.strF);
        Name("EFF", values.eff);
        if (const PdfObject* filters = Value(dictionary_, "CF");
            filters && filters->kind == PdfObjectKind::Dictionary) {
            for (const DictEntry& entry : filters->entries) {
                const PdfObject& filter = document_.DereferenceRef(entry.value, 1);
                if (filter.kind != PdfObjectKind::Dictionary) continue;
                CryptFilterValues cf;
                cf.name = entry.key;
                Name("CFM", cf.method, &filter);
                Number("Length", cf.length, &filter);
                Name("AuthEvent", cf.authEvent, &filter);
                values.cryptFilters.push_back(std::move(cf));
            }
        }
        return values;
    }

private:
    PdfDocument& document_;
    const PdfObject& dictionary_;
};

}  // namespace

// The first string of the trailer's /ID, empty when there is none (the key
// is then made without it, as other readers do).
std::string PdfDocument::FirstDocumentId() {
    const PdfObject* id = FindEntry(trailer_, "ID");
    if (!id) return {};
    const PdfObject& ids = DereferenceRef(*id, 1);
    if (ids.kind != PdfObjectKind::Array || ids.items.empty()) return {};
    const PdfObject& first = DereferenceRef(ids.items.front(), 1);
    return first.kind == PdfObjectKind::String ? first.text : std::string();
}

bool PdfDocument::OpenSecurity() {
    const PdfObject* entry = FindEntry(trailer_, "Encrypt");
    if (entry->kind == PdfObjectKind::Reference) encryptObject_ = entry->refNum;
    const PdfObject& dictionary = DereferenceRef(*entry, 1);
    SecurityOpenResult opened;
    if (dictionary.kind != PdfObjectKind::Dictionary) {
        opened.status = CryptStatus::Malformed;
        opened.detail = "/Encrypt is no dictionary";
    } else {
        EncryptReader reader(*this, dictionary);
        opened = OpenStandardSecurity(reader.Read(), FirstDocumentId());
    }
    // Whatever was resolved on the way was read in the clear.
    objectCache_.clear();
    objectStreamCache_.clear();
    if (opened.status != CryptStatus::Ok || !opened.decryption) {
        log_->LogDebug(u"[dbg] 加密文件未能打开: %s\n", {FromUtf8(opened.detail)});
        error_ = EncryptedFileRefusal(opened.status);
        return false;
    }
    decryption_ = std::move(opened.decryption);
    log_->LogDebug(u"[dbg] 加密文件: %s\n", {FromUtf8(decryption_->Describe())});
    return true;
}

}  // namespace quillet
