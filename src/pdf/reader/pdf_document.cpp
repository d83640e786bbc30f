// Opening a document and resolving its objects by number.
#include "pdf/reader/pdf_document.h"

#include <algorithm>
#include <cstring>

#include "pdf/reader/pdf_lexer.h"
#include "platform/files.h"

namespace quillet {

namespace {

const PdfObject& NullObject() {
    static const PdfObject null;
    return null;
}

constexpr std::string_view kStartXref = "startxref";

}  // namespace

PdfDocument::PdfDocument() = default;

PdfDocument::PdfDocument(MergeLog& log) : log_(&log) {}

void PdfDocument::Reset() {
    xref_.clear();
    objectCache_.clear();
    objectStreamCache_.clear();
    trailer_ = PdfObject();
    error_.clear();
    decodedBytes_ = 0;
    inflationCount_ = 0;
    parsedBytes_ = 0;
    resolving_.clear();
    endstreamFrom_ = UINT64_MAX;
    endstreamAt_ = 0;
}

bool PdfDocument::Open(const std::u16string& path) {
    Reset();
    file_.reset();
    ownedBytes_.clear();
    bytes_ = {};
    MappedFile::Status status = MappedFile::Status::Ok;
    FileProblem problem = FileProblem::None;
    std::unique_ptr<MappedFile> file = MappedFile::Open(path, status, problem);
    switch (status) {
    case MappedFile::Status::Ok:
        break;
    case MappedFile::Status::OpenFailed:
        // Why, in brackets after the text ("无法打开文件（不是普通文件）").
        error_ = WithFileProblem(u"无法打开文件", problem);
        return false;
    case MappedFile::Status::EmptyFile:
        error_ = u"文件大小无效";
        return false;
    case MappedFile::Status::ReadFailed:
        error_ = u"读取失败";
        return false;
    }
    file_ = std::move(file);
    bytes_ = file_->Bytes();
    return OpenHeld();
}

bool PdfDocument::OpenBytes(std::string fileBytes) {
    Reset();
    file_.reset();
    ownedBytes_ = std::move(fileBytes);
    bytes_ = ownedBytes_;
    return OpenHeld();
}

namespace {

// White space and comments skipped forward from each "startxref" of a
// backward search. A comment can span many earlier keywords, so the end of
// the last comment walked is remembered and reused: the search stays linear.
class CommentSkipper {
public:
    explicit CommentSkipper(std::string_view file) : file_(file) {}

    std::uint64_t Skip(std::uint64_t at) {
        while (at < file_.size()) {
            const unsigned char c = static_cast<unsigned char>(file_[at]);
            if (IsPdfWhitespace(c)) {
                ++at;
            } else if (c == '%') {
                at = LineEnd(at);
            } else {
                break;
            }
        }
        return at;
    }

private:
    // The first CR or LF at or after `at` (or the end of the file).
    std::uint64_t LineEnd(std::uint64_t at) {
        if (at >= knownFrom_ && at <= knownEnd_) return knownEnd_;
        std::uint64_t end = at;
        while (end < file_.size() && file_[end] != '\n' && file_[end] != '\r') {
            if (end == knownFrom_) {
                end = knownEnd_;
                break;
            }
            ++end;
        }
        knownFrom_ = at;
        knownEnd_ = end;
        return end;
    }

    std::string_view file_;
    std::uint64_t knownFrom_ = UINT64_MAX;
    std::uint64_t knownEnd_ = 0;
};

}  // namespace

// The last "startxref" followed by a number; earlier ones are used only when
// a later keyword has no number after it.
bool PdfDocument::FindStartXref(std::int64_t& offset) const {
    std::string_view file(bytes_);
    if (file.size() < kStartXref.size()) return false;
    CommentSkipper skipper(file);
    std::size_t at = file.size() - kStartXref.size();
    for (;;) {
        at = file.rfind(kStartXref, at);
        if (at == std::string_view::npos) return false;
        const std::uint64_t from = skipper.Skip(at + kStartXref.size());
        PdfLexer lexer(file.data() + from, file.size() - from);
        double value = 0.0;
        if (lexer.ReadNumber(value)) {
            offset = ToInt64(value);
            return true;
        }
        if (at == 0) return false;
        --at;
    }
}

bool PdfDocument::OpenHeld() {
    if (bytes_.size() < 8 || bytes_.compare(0, 5, "%PDF-") != 0) {
        error_ = u"不是PDF文件";
        return false;
    }
    std::int64_t start = 0;
    if (!FindStartXref(start) || start < 0 || static_cast<std::uint64_t>(start) >= bytes_.size()) {
        error_ = u"找不到 startxref";
        return false;
    }
    std::map<std::int32_t, XrefEntry> entries;
    bool parsed = ParseXrefSection(start, entries, 0);
    // Objects resolved while the chain was read (stream lengths given by
    // reference) saw no entries yet; their results must not outlive Open.
    objectCache_.clear();
    objectStreamCache_.clear();
    if (!parsed) {
        error_ = u"xref 解析失败";
        return false;
    }
    if (FindEntry(trailer_, "Encrypt")) {
        error_ = u"加密PDF不支持";
        return false;
    }
    xref_ = std::move(entries);
    return true;
}

bool PdfDocument::ParseBudgetLeft() const {
    return parsedBytes_ <= kParseBudgetBaseBytes + 16 * (bytes_.size() + decodedBytes_);
}

const XrefEntry* PdfDocument::FindXrefEntry(std::int32_t objectNumber) const {
    auto it = xref_.find(objectNumber);
    return it == xref_.end() ? nullptr : &it->second;
}

void PdfDocument::ReleaseObject(std::int32_t objectNumber) { objectCache_.erase(objectNumber); }

StreamData PdfDocument::TakeStreamData(std::int32_t objectNumber) {
    auto cached = objectCache_.find(objectNumber);
    if (cached == objectCache_.end() || cached->second.kind != PdfObjectKind::Stream) return {};
    StreamData data = std::move(cached->second.streamData);
    objectCache_.erase(cached);
    return data;
}

PdfObject PdfDocument::ResolveObject(std::int32_t objectNumber) {
    return ResolveObjectRef(objectNumber);
}

const PdfObject& PdfDocument::ResolveObjectRef(std::int32_t objectNumber) {
    auto cached = objectCache_.find(objectNumber);
    if (cached != objectCache_.end()) return cached->second;
    // A number already being resolved further up (a stream whose Length
    // refers to itself, an object stream said to contain itself) and nesting
    // beyond the limit read as Null, and that inner Null is not cached.
    if (std::find(resolving_.begin(), resolving_.end(), objectNumber) != resolving_.end() ||
        resolving_.size() >= static_cast<std::size_t>(kMaxResolveNesting))
        return NullObject();

    resolving_.push_back(objectNumber);
    PdfObject result;
    auto entry = xref_.find(objectNumber);
    if (entry != xref_.end()) {
        const XrefEntry where = entry->second;
        if (where.kind == XrefKind::InFile) {
            if (!ReadObjectAt(where.offset, result)) result = PdfObject();
        } else {
            ResolveInObjectStream(objectNumber, where, result);
        }
    }
    resolving_.pop_back();
    return objectCache_.insert_or_assign(objectNumber, std::move(result)).first->second;
}

PdfObject PdfDocument::Dereference(const PdfObject& object, int depth) {
    return DereferenceRef(object, depth);
}

const PdfObject& PdfDocument::DereferenceRef(const PdfObject& object, int depth) {
    const PdfObject* current = &object;
    while (current->kind == PdfObjectKind::Reference && depth < 10) {
        current = &ResolveObjectRef(current->refNum);
        ++depth;
    }
    return *current;
}

namespace {

bool HasType(const PdfObject& object, std::string_view type) {
    if (object.kind != PdfObjectKind::Dictionary) return false;
    const PdfObject* value = FindEntry(object, "Type");
    return value && value->kind == PdfObjectKind::Name && value->text == type;
}

}  // namespace

std::int32_t PdfDocument::FindCatalog() {
    for (const auto& [number, entry] : xref_)
        if (HasType(ResolveObjectRef(number), "Catalog")) return number;
    return 0;
}

std::vector<std::int32_t> PdfDocument::CollectPageObjects() {
    std::vector<std::int32_t> pages;
    for (const auto& [number, entry] : xref_)
        if (HasType(ResolveObjectRef(number), "Page")) pages.push_back(number);
    return pages;
}

}  // namespace quillet
