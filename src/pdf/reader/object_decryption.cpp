// Decrypting one indirect object of an encrypted file as it is read: its
// strings, at any depth, and a stream's data before any filter. Objects
// inside object streams are not decrypted again (their container was), and
// neither is the /Encrypt dictionary. A string or stream that does not
// decrypt makes its object unreadable rather than garbage.
#include <algorithm>
#include <string_view>

#include "pdf/crypt/standard_security.h"
#include "pdf/reader/pdf_document.h"
#include "pdf/reader/signature_contents.h"

namespace quillet {

namespace {

bool HasName(const PdfObject& object, std::string_view key, std::string_view name) {
    const PdfObject* value = FindEntry(object, key);
    return value && value->kind == PdfObjectKind::Name && value->text == name;
}

class StringDecrypter {
public:
    StringDecrypter(const DocumentDecryption& decryption, std::int32_t number, std::int32_t generation)
        : decryption_(decryption), number_(number), generation_(generation) {}

    bool Decrypt(PdfObject& value) {
        switch (value.kind) {
        case PdfObjectKind::String: {
            CryptData plain = decryption_.DecryptString(number_, generation_, value.text);
            if (!plain.ok()) return false;
            value.text = std::move(plain.bytes);
            return true;
        }
        case PdfObjectKind::Array:
            return std::all_of(value.items.begin(), value.items.end(),
                               [this](PdfObject& item) { return Decrypt(item); });
        case PdfObjectKind::Dictionary:
        case PdfObjectKind::Stream: {
            const bool signature = KeepsContentsInClear(value);
            for (DictEntry& entry : value.entries) {
                if (signature && entry.key == "Contents") continue;
                if (!Decrypt(entry.value)) return false;
            }
            return true;
        }
        default:
            return true;
        }
    }

private:
    const DocumentDecryption& decryption_;
    std::int32_t number_;
    std::int32_t generation_;
};

// The position of /Crypt in the stream's /Filter (a name or an array), or -1.
int CryptFilterIndex(const PdfObject& stream) {
    const PdfObject* filter = FindEntry(stream, "Filter");
    if (!filter) return -1;
    if (filter->kind == PdfObjectKind::Name) return filter->text == "Crypt" ? 0 : -1;
    if (filter->kind != PdfObjectKind::Array) return -1;
    for (std::size_t i = 0; i < filter->items.size(); ++i)
        if (filter->items[i].kind == PdfObjectKind::Name && filter->items[i].text == "Crypt")
            return static_cast<int>(i);
    return -1;
}

const char* DecodeParmsKey(const PdfObject& stream) {
    return FindEntry(stream, "DecodeParms") ? "DecodeParms" : FindEntry(stream, "DP") ? "DP" : nullptr;
}

// The decode parameters of the filter at `index` (a dictionary given
// directly, or an array's item), or null.
const PdfObject* ParmsAt(const PdfObject& stream, int index) {
    const char* key = DecodeParmsKey(stream);
    if (!key) return nullptr;
    const PdfObject* parms = FindEntry(stream, key);
    if (parms->kind == PdfObjectKind::Array) {
        if (static_cast<std::size_t>(index) >= parms->items.size()) return nullptr;
        parms = &parms->items[static_cast<std::size_t>(index)];
    } else if (index != 0) {
        return nullptr;
    }
    return parms->kind == PdfObjectKind::Dictionary ? parms : nullptr;
}

// Once the data are decrypted, /Crypt leaves the filter chain, and its
// decode parameters with it, so that the copy reads as plain data.
void DropCryptFilter(PdfObject& stream, int index) {
    auto erase = [&](std::string_view key) {
        auto it = std::find_if(stream.entries.begin(), stream.entries.end(),
                               [&](const DictEntry& e) { return e.key == key; });
        if (it != stream.entries.end()) stream.entries.erase(it);
    };
    PdfObject* filter = FindEntry(stream, "Filter");
    const char* parmsKey = DecodeParmsKey(stream);
    PdfObject* parms = parmsKey ? FindEntry(stream, parmsKey) : nullptr;
    const auto at = static_cast<std::size_t>(index);
    if (filter->kind == PdfObjectKind::Array && filter->items.size() > 1) {
        filter->items.erase(filter->items.begin() + static_cast<std::ptrdiff_t>(at));
        if (parms && parms->kind == PdfObjectKind::Array && at < parms->items.size())
            parms->items.erase(parms->items.begin() + static_cast<std::ptrdiff_t>(at));
        return;
    }
    erase("Filter");
    if (parmsKey) erase(parmsKey);
}

}  // namespace

bool PdfDocument::DecryptObject(std::int32_t number, std::int32_t generation, PdfObject& object) {
    if (!decryption_ || (encryptObject_ != 0 && number == encryptObject_)) return true;
    StreamKind kind;
    if (object.kind == PdfObjectKind::Stream) {
        kind.isXrefStream = HasName(object, "Type", "XRef");
        kind.isMetadata = HasName(object, "Type", "Metadata");
        kind.isEmbeddedFile = HasName(object, "Type", "EmbeddedFile");
    }
    // A cross-reference stream and its dictionary are stored in the clear.
    if (kind.isXrefStream) return true;
    if (!StringDecrypter(*decryption_, number, generation).Decrypt(object)) return false;
    if (object.kind != PdfObjectKind::Stream) return true;

    const int cryptIndex = CryptFilterIndex(object);
    if (cryptIndex >= 0) {
        kind.cryptFilterName = "Identity";
        if (const PdfObject* parms = ParmsAt(object, cryptIndex)) {
            const PdfObject* name = FindEntry(*parms, "Name");
            if (name && name->kind == PdfObjectKind::Name) kind.cryptFilterName = name->text;
        }
    }
    const CryptMethod method = decryption_->MethodForStream(kind);
    if (method == CryptMethod::Unsupported) return false;
    if (method != CryptMethod::Identity) {
        // Decrypted bytes count against the decode budget as inflated ones do.
        const std::uint64_t size = object.streamData.size();
        if (decodedBytes_ >= kDecodeBudgetBytes || size > kDecodeBudgetBytes - decodedBytes_) return false;
        decodedBytes_ += size;
        CryptData plain = decryption_->DecryptStream(number, generation, object.streamData.View(), method);
        if (!plain.ok()) return false;
        object.streamData = StreamData(std::move(plain.bytes));
    }
    if (cryptIndex >= 0) DropCryptFilter(object, cryptIndex);
    return true;
}

}  // namespace quillet
