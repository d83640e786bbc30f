// quillet-office: the helper process that holds LibreOfficeKit for the office
// export. It reads requests on descriptor 3 and answers on descriptor 4 (see
// helper_protocol.h); arguments: the LibreOffice program folder, the URL of
// its private user profile, and the URL of a second private profile for
// LibreOffice's own headless conversion.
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
#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/office/helper_protocol.h"

extern char** environ;

namespace {

using quillet::office::Message;

constexpr int kRequestFd = 3;
constexpr int kReplyFd = 4;

LibreOfficeKit* office = nullptr;
std::string programDir;
std::string fallbackProfileUrl;

// The document being loaded, and whether it asked for a password.
std::string loadingUrl;
bool passwordAsked = false;

// A password-protected document is never opened: a password request is
// answered with no password, which cancels the load; a password to modify
// gets none and the document opens read-only. The answer names the document
// by the URL being loaded, not by the request's text: the Word 97 filter puts
// the document's title there, and LibreOfficeKit crashes on an answer for a
// document it does not know.
void OnOfficeCallback(int type, const char*, void*) {
    if ((type == LOK_CALLBACK_DOCUMENT_PASSWORD || type == LOK_CALLBACK_DOCUMENT_PASSWORD_TO_MODIFY) &&
        office && !loadingUrl.empty()) {
        if (type == LOK_CALLBACK_DOCUMENT_PASSWORD) passwordAsked = true;
        office->pClass->setDocumentPassword(office, loadingUrl.c_str(), nullptr);
    }
}

std::string LastError() {
    char* error = office->pClass->getError(office);
    std::string text = error ? error : "";
    if (error && LIBREOFFICEKIT_HAS(office, freeError)) office->pClass->freeError(error);
    return text.empty() ? std::string("load failed") : text;
}

// Removes a folder that holds only files.
void RemoveFlatFolder(const std::string& folder) {
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") ::unlink((folder + "/" + name).c_str());
        }
        ::closedir(d);
    }
    ::rmdir(folder.c_str());
}

// LibreOffice's own headless conversion of `inputUrl` with export `filter`,
// run in this process's group (so the parent's time limit and kill reach it)
// with its own private profile. The PDF it writes is moved to `pdfPath`.
bool ConvertWithSoffice(const std::string& inputUrl, const std::string& filter,
                        const std::string& pdfPath) {
    std::string outDir = pdfPath + ".d";
    if (::mkdir(outDir.c_str(), 0700) != 0) return false;
    std::string exe = programDir + "/soffice";
    // The document goes in as a URL, so no file name can pass for an option.
    std::vector<std::string> args = {exe,
                                     "-env:UserInstallation=" + fallbackProfileUrl,
                                     "--headless",
                                     "--invisible",
                                     "--norestore",
                                     "--nologo",
                                     "--nodefault",
                                     "--nolockcheck",
                                     "--convert-to",
                                     "pdf:" + filter,
                                     "--outdir",
                                     outDir,
                                     inputUrl};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    bool ok = false;
    if (::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (DIR* d = ::opendir(outDir.c_str())) {
            while (dirent* e = ::readdir(d)) {
                std::string name = e->d_name;
                if (!ok && name.size() > 4 && name.compare(name.size() - 4, 4, ".pdf") == 0)
                    ok = ::rename((outDir + "/" + name).c_str(), pdfPath.c_str()) == 0;
            }
            ::closedir(d);
        }
    }
    RemoveFlatFolder(outDir);
    return ok;
}

// Loads, exports and unloads one document without pausing in between, so
// LibreOffice's background work on an open document never gets to run. When
// LibreOfficeKit cannot load it, and a fallback export filter is given, the
// document goes through LibreOffice's own headless conversion instead.
Message Convert(const Message& request) {
    const std::string& url = request[1];
    const std::string& options = request[2];
    const std::string& type = request[3];
    const std::string& pdfUrl = request[4];
    const std::string& pdfPath = request[5];
    const std::string& fallbackFilter = request[6];

    loadingUrl = url;
    passwordAsked = false;
    LibreOfficeKitDocument* doc =
        office->pClass->documentLoadWithOptions(office, url.c_str(), options.c_str());
    loadingUrl.clear();
    if (!doc) {
        if (passwordAsked) return {"error", "password", LastError()};
        std::string error = LastError();
        if (!fallbackFilter.empty() && ConvertWithSoffice(url, fallbackFilter, pdfPath))
            return {"ok", type, "1", "soffice"};
        return {"error", "load", error};
    }
    std::string loaded = std::to_string(doc->pClass->getDocumentType(doc));
    bool saved = loaded == type && doc->pClass->saveAs(doc, pdfUrl.c_str(), "pdf", nullptr);
    doc->pClass->destroy(doc);
    return {"ok", loaded, saved ? "1" : "0", "kit"};
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quillet::office;
    ::signal(SIGPIPE, SIG_IGN);
    if (argc != 4) _exit(2);
    programDir = argv[1];
    fallbackProfileUrl = argv[3];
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
        Message reply = request[0] == "convert" && request.size() == 7 ? Convert(request)
                                                                       : Message{"error", "request", "unknown request"};
        if (!WriteMessage(kReplyFd, reply)) _exit(0);
    }
}
