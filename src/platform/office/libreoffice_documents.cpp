/*
 * Keeps the list of open documents in OfficeAppState and the PDF belonging to each. Opening checks
 * the input, has the helper convert a private copy and records the result under a new id.
 * Exporting moves the recorded PDF to its destination, and closing deletes a PDF that was not
 * handed over and drops the record. The input itself is only read; the helper is given the copy's
 * URL.
 */
#include "platform/office/libreoffice_documents.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/files.h"
#include "platform/office/file_signature.h"
#include "platform/office/libreoffice_objects.h"
#include "platform/office/office_profile.h"
#include "platform/office/text_decode.h"
#include "platform/utf.h"

namespace quillet {
namespace {

// Load options: no dialogs, and document macros never run whatever the
// profile says.
constexpr const char* kLoadOptions = "Batch=true,EnableMacrosExecution=false,MacroSecurityLevel=3";
// 512 MiB, the most text that is read into memory for conversion.
constexpr std::uint64_t kMaxTextBytes = 512ull << 20;

// Returns the extension with its dot, lowering ASCII letters only: "/a/B.DOCX" gives ".docx". A
// dot in a folder name does not count, so "/a.b/c" gives an empty string, as does a trailing dot.
std::string LowerExtension(const std::string& path) {
    auto slash = path.find_last_of('/');
    auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == path.size())
        return {};
    std::string ext = path.substr(dot);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return ext;
}

// Owns the descriptor and closes it on each return path; a negative value means there is none. Do
// not copy it, as both copies would close the same number.
struct Fd {
    int fd;
    explicit Fd(int f) : fd(f) {}
    ~Fd() { if (fd >= 0) ::close(fd); }
};

// Opens a regular file for reading (never blocking on a FIFO dressed up as
// a document); -1 for anything else.
int OpenRegular(const std::string& path) { return InputFile::Open(FromUtf8(path)).Release(); }

// Reads up to `count` bytes from the start of a regular file; false when it is
// not one or cannot be read.
bool ReadHead(const std::string& path, std::size_t count, std::string& head) {
    Fd in(OpenRegular(path));
    if (in.fd < 0) return false;
    head.resize(count);
    ssize_t n = ::read(in.fd, head.data(), count);
    if (n < 0) return false;
    // A file shorter than `count` is no failure: the head shrinks to the bytes read, and comparing
    // it with a longer signature simply does not match.
    head.resize(static_cast<std::size_t>(n));
    return true;
}

// Copies `from` into the new file `to` (created exclusively).
bool CopyToNew(const std::string& from, const std::string& to) {
    Fd in(OpenRegular(from));
    if (in.fd < 0) return false;
    Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.fd < 0) return false;
    for (;;) {
        // With a null offset, sendfile advances the input's own position, so each turn continues
        // where the last one stopped, after at most 1 GiB. Zero means the end of the input.
        ssize_t n = ::sendfile(out.fd, in.fd, nullptr, 1 << 30);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::unlink(to.c_str());
            return false;
        }
        if (n == 0) return true;
    }
}

// Sets `copy` before anything can fail, so the caller can unlink that path whatever the result.
// Text is rewritten as UTF-8 with a byte order mark, and an empty text file is accepted; other
// types are copied byte for byte.
bool MakeWorkingCopy(OfficeHelper& helper, const std::string& input, const std::string& ext,
                     std::string& copy) {
    copy = helper.NewWorkPath("in-", ext);
    if (ext != ".txt") return CopyToNew(input, copy);
    std::string bytes;
    ReadStatus status = ReadWholeFile(FromUtf8(input), bytes, kMaxTextBytes);
    if (status != ReadStatus::Ok && status != ReadStatus::EmptyFile) return false;
    return WriteNewFile(FromUtf8(copy), TextToUtf8WithBom(bytes));
}

bool StartsWithPdfHeader(const std::string& path) {
    std::string head;
    return ReadHead(path, 5, head) && head == "%PDF-";
}

}  // namespace

OfficeAppState::~OfficeAppState() { CloseAll(); }

void OfficeAppState::CloseAll() {
    while (!open.empty()) CloseOfficeDocument(*this, open.back().id);
}

bool OpenOfficeDocument(OfficeAppState& app, const std::string& input, std::string& id) {
    OfficeHelper& helper = *app.helper;
    if (!helper.Alive()) return false;
    std::string ext = LowerExtension(input);
    bool wanted = app.program == OfficeProgram::Writer
                      ? (ext == ".doc" || ext == ".docx" || ext == ".rtf" || ext == ".txt")
                      : (ext == ".ppt" || ext == ".pptx");
    std::string head;
    if (!wanted || !ReadHead(input, 8, head) || !SignatureFits(ext, head)) return false;
    std::string copy;
    if (!MakeWorkingCopy(helper, input, ext, copy)) {
        ::unlink(copy.c_str());
        return false;
    }
    std::string type = std::to_string(app.program == OfficeProgram::Writer ? office::kDocTypeText
                                                                           : office::kDocTypePresentation);
    std::string pdf = helper.NewWorkPath("out-", ".pdf");
    office::Message reply;
    bool called = helper.Call({"convert", FileUrl(copy), kLoadOptions, type, FileUrl(pdf)}, reply);
    ::unlink(copy.c_str());
    // ok TYPE SAVED: loaded as TYPE; SAVED "1" when the PDF was written.
    if (!called || reply.size() != 3 || reply[0] != "ok" || reply[1] != type) {
        ::unlink(pdf.c_str());
        return false;
    }
    if (reply[2] != "1" || !StartsWithPdfHeader(pdf)) {
        ::unlink(pdf.c_str());
        pdf.clear();
    }
    // Ids count up and are not reused after a close, so an automation object for a closed document
    // cannot reach a later one.
    id = std::to_string(++app.lastId);
    app.open.push_back(OpenedDocument{id, pdf});
    return true;
}

bool ExportOfficeDocument(OfficeAppState& app, const std::string& id, const std::string& output) {
    auto it = std::find_if(app.open.begin(), app.open.end(),
                           [&](const OpenedDocument& d) { return d.id == id; });
    // An empty pdf means that none was made or that it was already handed over, so a second export
    // of the same document fails.
    if (it == app.open.end() || it->pdf.empty() || output.empty() || PathPresent(FromUtf8(output)))
        return false;
    if (!MoveFileNoReplace(FromUtf8(it->pdf), FromUtf8(output))) return false;
    // The file now belongs to the caller, and closing the document must not look for it. After a
    // failed move the path is kept, so the export can be tried again.
    it->pdf.clear();
    return true;
}

// An unknown id is ignored, which makes closing twice harmless. CloseAll passes an id that lives
// inside the list, so `id` must not be read after the erase.
void CloseOfficeDocument(OfficeAppState& app, const std::string& id) {
    auto it = std::find_if(app.open.begin(), app.open.end(),
                           [&](const OpenedDocument& d) { return d.id == id; });
    if (it == app.open.end()) return;
    if (!it->pdf.empty()) ::unlink(it->pdf.c_str());
    app.open.erase(it);
}

}  // namespace quillet
