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
    xrefRows_ = 0;
    headerOffset_ = 0;
    rebuildReason_.clear();
    encryptionSeen_ = false;
    decryption_.reset();
    encryptObject_ = 0;
    readDamage_ = {};
    damageNotes_ = 0;
    resolving_.clear();
    endstreamFrom_ = UINT64_MAX;
    endstreamAt_ = 0;
}

bool PdfDocument::Open(const std::u16string& path) {
    Reset();
    path_ = path;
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
    case MappedFile::Status::Changed:
        error_ = FileProblemText(FileProblem::ChangedWhileRead);
        return false;
    }
    file_ = std::move(file);
    bytes_ = file_->Bytes();
    return OpenHeld();
}

std::u16string PdfDocument::SourceFailure() const {
    if (!file_) return {};
    switch (file_->Check()) {
    case MappedFile::Status::Changed:
        return FileProblemText(FileProblem::ChangedWhileRead);
    case MappedFile::Status::ReadFailed:
        return u"读取失败";
    default:
        return {};
    }
}

bool PdfDocument::OpenBytes(std::string fileBytes) {
    Reset();
    path_.clear();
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

namespace {

// Where "%PDF-" starts within the first kHeaderSearchBytes bytes: files
// carry mail headers, a byte-order mark or a few stray bytes before it.
std::size_t FindHeader(std::string_view file) {
    const std::string_view head = file.substr(0, kHeaderSearchBytes);
    return head.find("%PDF-");
}

}  // namespace

bool PdfDocument::OpenHeld() {
    const std::size_t header = FindHeader(bytes_);
    if (header == std::string_view::npos || bytes_.size() - header < 8) {
        error_ = u"不是PDF文件";
        return false;
    }
    headerOffset_ = header;
    if (header > 0) NoteDamage(u"[dbg] 文件头 %%PDF- 在偏移 %lld\n", {static_cast<std::int64_t>(header)});
    switch (ReadXref()) {
    case XrefRead::Read:
        return true;
    case XrefRead::Encrypted:
        return false;
    case XrefRead::Damaged:
        break;
    }
    // The cross-reference data do not read: rebuild from the objects found
    // in the file, as other readers do. The reason stays when that fails too.
    const std::u16string reason = error_;
    switch (RebuildDamaged()) {
    case RebuildResult::Rebuilt:
        break;
    case RebuildResult::Failed:
        return false;
    case RebuildResult::Encrypted:
        objectCache_.clear();
        objectStreamCache_.clear();
        return false;
    }
    // An encryption dictionary that the recovered trailer does not name
    // cannot be opened: its file is refused as before.
    if (!decryption_ && (encryptionSeen_ || FindEntry(trailer_, "Encrypt"))) {
        xref_.clear();
        objectCache_.clear();
        objectStreamCache_.clear();
        error_ = u"加密PDF不支持";
        return false;
    }
    error_.clear();
    rebuildReason_ = reason;
    log_->LogNote(u"[PdfReader] 已扫描重建损坏的文件: %s (%s)\n", {path_, reason});
    return true;
}

PdfDocument::XrefRead PdfDocument::ReadXref() {
    std::int64_t start = 0;
    if (!FindStartXref(start) || start < 0 || static_cast<std::uint64_t>(start) >= bytes_.size()) {
        error_ = u"找不到 startxref";
        return XrefRead::Damaged;
    }
    std::map<std::int32_t, XrefEntry> entries;
    bool parsed = ParseXrefChain(start, entries);
    // Objects resolved while the chain was read (stream lengths given by
    // reference) saw no entries yet; their results must not outlive Open.
    objectCache_.clear();
    objectStreamCache_.clear();
    if (!parsed) {
        error_ = u"xref 解析失败";
        return XrefRead::Damaged;
    }
    xref_ = std::move(entries);
    if (FindEntry(trailer_, "Encrypt") && !OpenSecurity()) {
        xref_.clear();
        return XrefRead::Encrypted;
    }
    return XrefRead::Read;
}

void PdfDocument::NoteDamage(std::u16string_view format, std::initializer_list<FormatArg> args) {
    if (!log_->Debug() || damageNotes_ > kMaxDamageNotes) return;
    if (damageNotes_++ == kMaxDamageNotes) {
        log_->LogDebug(u"[dbg] 更多容错读取不再列出\n");
        return;
    }
    log_->LogDebug(format, args);
}

void PdfDocument::NoteObjectDamage(std::int32_t objectNumber, const ParseDamage& damage) {
    NoteDamage(u"[dbg] 对象%d 容错读取: 丢弃无值的键%lld 补全未闭合%lld 过深嵌套%lld 修正流长度%lld\n",
               {objectNumber, damage.droppedKeys, damage.closedContainers, damage.deepValues,
                damage.recoveredLengths});
}

bool PdfDocument::ObjectHeaderAt(std::int64_t offset, std::int32_t objectNumber) const {
    if (offset < 0 || static_cast<std::uint64_t>(offset) >= bytes_.size()) return false;
    PdfLexer lexer(bytes_.data() + offset, bytes_.size() - static_cast<std::uint64_t>(offset));
    double number = 0.0;
    double generation = 0.0;
    if (!lexer.ReadNumber(number) || !lexer.ReadNumber(generation)) return false;
    lexer.SkipWhitespace();
    return lexer.LookingAt("obj") && ToInt32(number) == objectNumber;
}

std::int64_t PdfDocument::ObjectOffset(std::int32_t objectNumber, std::int64_t offset) const {
    if (headerOffset_ == 0 || ObjectHeaderAt(offset, objectNumber)) return offset;
    const std::int64_t shifted = offset + static_cast<std::int64_t>(headerOffset_);
    return ObjectHeaderAt(shifted, objectNumber) ? shifted : offset;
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
    const ParseDamage outer = readDamage_;
    readDamage_ = {};
    PdfObject result;
    auto entry = xref_.find(objectNumber);
    if (entry != xref_.end()) {
        const XrefEntry where = entry->second;
        if (where.kind == XrefKind::InFile) {
            if (!ReadObjectAt(ObjectOffset(objectNumber, where.offset), result)) result = PdfObject();
        } else {
            ResolveInObjectStream(objectNumber, where, result);
        }
    }
    const ParseDamage own = readDamage_;
    readDamage_ = outer;
    resolving_.pop_back();
    if (own.Any()) NoteObjectDamage(objectNumber, own);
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

bool HasType(const PdfObject& object, std::string_view type, bool streamToo) {
    if (object.kind != PdfObjectKind::Dictionary && !(streamToo && object.kind == PdfObjectKind::Stream))
        return false;
    const PdfObject* value = FindEntry(object, "Type");
    return value && value->kind == PdfObjectKind::Name && value->text == type;
}

}  // namespace

// Both searches resolve every object of the file; those that do not match
// leave the cache again (unless they were there before), so that a search
// costs the memory of the matches, not of the whole file.
bool PdfDocument::ResolvesToType(std::int32_t number, std::string_view type, bool streamToo) {
    const bool cached = IsCached(number);
    if (HasType(ResolveObjectRef(number), type, streamToo)) return true;
    if (!cached) ReleaseObject(number);
    return false;
}

std::int32_t PdfDocument::FindCatalog() {
    for (const auto& [number, entry] : xref_)
        if (ResolvesToType(number, "Catalog")) return number;
    return 0;
}

// A page written as a stream (its dictionary typed /Page) is a page too, as
// other readers take it; its data mean nothing.
std::vector<std::int32_t> PdfDocument::CollectPageObjects() {
    std::vector<std::int32_t> pages;
    for (const auto& [number, entry] : xref_)
        if (ResolvesToType(number, "Page", true)) pages.push_back(number);
    return pages;
}

}  // namespace quillet
