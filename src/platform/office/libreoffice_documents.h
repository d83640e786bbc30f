#pragma once
// Opening, exporting and closing documents in the helper process, for the
// LibreOffice automation objects.
//
// LibreOffice does background work on an open document (layout, painting)
// whenever the calls into it pause, and that work only slows the export down.
// So opening a document converts it at once in a single request - load, PDF
// export into the helper's folder, unload - and the export request later
// hands that PDF over. What the automation objects answer stays the same:
// "Open" fails when the document does not load as the program's kind, the
// export fails when LibreOffice could not write the PDF.
#include <memory>
#include <string>
#include <vector>

#include "platform/office/office_helper.h"

namespace quillet {

enum class OfficeProgram;

struct OpenedDocument {
    std::string id;
    std::string pdf;  // the PDF made when it was opened; empty when none was
};

// What an application and its documents share: the helper and the documents
// not closed yet (closed when the application quits or goes away).
struct OfficeAppState {
    OfficeProgram program;
    std::shared_ptr<OfficeHelper> helper;
    std::vector<OpenedDocument> open;
    unsigned long lastId = 0;

    OfficeAppState(OfficeProgram p, std::shared_ptr<OfficeHelper> h)
        : program(p), helper(std::move(h)) {}
    ~OfficeAppState();
    void CloseAll();
};

// Checks the input's signature, puts a working copy into the helper's folder
// (for a text file, its UTF-8 form) and has the helper convert it; the
// document must load as the program's kind (text or presentation).
bool OpenOfficeDocument(OfficeAppState& app, const std::string& input, std::string& id);

// Moves the document's PDF to `output`, which must not exist yet; a failure
// leaves nothing there.
bool ExportOfficeDocument(OfficeAppState& app, const std::string& id,
                          const std::string& output);

void CloseOfficeDocument(OfficeAppState& app, const std::string& id);

}  // namespace quillet
