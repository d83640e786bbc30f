// quillet-office: the helper process that holds LibreOfficeKit for the office
// export. It reads requests on descriptor 3 and answers on descriptor 4 (see
// helper_protocol.h); arguments: the LibreOffice program folder and the URL of
// the private user profile.
//
// LibreOfficeKit lives in this process, never in the program's own: it can be
// initialised only once per process, cannot be interrupted from inside (the
// parent kills this process's group when a request runs too long), and aborts
// in its exit handlers after Writer and Impress documents were both loaded, so
// every way out of here is _exit().
#define LOK_USE_UNSTABLE_API
#include <LibreOfficeKit/LibreOfficeKit.h>
#include <LibreOfficeKit/LibreOfficeKitEnums.h>
#include <LibreOfficeKit/LibreOfficeKitInit.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/office/helper_protocol.h"

namespace {

using quillet::office::Message;

constexpr int kRequestFd = 3;
constexpr int kReplyFd = 4;

LibreOfficeKit* office = nullptr;

// A password-protected document is never opened: answering a password request
// with no password cancels the load; a password to modify gets none and the
// document opens read-only.
void OnOfficeCallback(int type, const char* payload, void*) {
    if ((type == LOK_CALLBACK_DOCUMENT_PASSWORD || type == LOK_CALLBACK_DOCUMENT_PASSWORD_TO_MODIFY) &&
        office && payload)
        office->pClass->setDocumentPassword(office, payload, nullptr);
}

std::string LastError() {
    char* error = office->pClass->getError(office);
    std::string text = error ? error : "";
    if (error && LIBREOFFICEKIT_HAS(office, freeError)) office->pClass->freeError(error);
    return text.empty() ? std::string("load failed") : text;
}

// Loads, exports and unloads one document without pausing in between, so
// LibreOffice's background work on an open document never gets to run.
Message Convert(const std::string& url, const std::string& options, const std::string& type,
                const std::string& pdfUrl) {
    LibreOfficeKitDocument* doc =
        office->pClass->documentLoadWithOptions(office, url.c_str(), options.c_str());
    if (!doc) return {"error", LastError()};
    std::string loaded = std::to_string(doc->pClass->getDocumentType(doc));
    bool saved = loaded == type && doc->pClass->saveAs(doc, pdfUrl.c_str(), "pdf", nullptr);
    doc->pClass->destroy(doc);
    return {"ok", loaded, saved ? "1" : "0"};
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quillet::office;
    ::signal(SIGPIPE, SIG_IGN);
    if (argc != 3) _exit(2);
    office = lok_init_2(argv[1], argv[2]);
    if (!office) {
        WriteMessage(kReplyFd, {"failed", "LibreOfficeKit did not start"});
        _exit(1);
    }
    office->pClass->registerCallback(office, OnOfficeCallback, nullptr);
    office->pClass->setOptionalFeatures(
        office, LOK_FEATURE_DOCUMENT_PASSWORD | LOK_FEATURE_DOCUMENT_PASSWORD_TO_MODIFY);
    if (!WriteMessage(kReplyFd, {"ready"})) _exit(1);

    MessageReader reader;
    for (;;) {
        Message request;
        auto forever = std::chrono::steady_clock::now() + std::chrono::hours(24 * 365);
        if (ReadMessage(kRequestFd, reader, request, forever) != ReadResult::Ok) _exit(0);
        if (request.empty() || request[0] == "exit") _exit(0);
        Message reply = request[0] == "convert" && request.size() == 5
                            ? Convert(request[1], request[2], request[3], request[4])
                            : Message{"error", "unknown request"};
        if (!WriteMessage(kReplyFd, reply)) _exit(0);
    }
}
