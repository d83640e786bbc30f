#pragma once
// Opening, exporting and closing documents in the helper process, for the
// LibreOffice automation objects.
#include <memory>
#include <string>
#include <vector>

#include "platform/office/office_helper.h"

namespace quillet {

enum class OfficeProgram;

struct OpenedDocument {
    std::string id;           // the helper's number for it
    std::string workingCopy;  // what the helper loaded, removed on close
};

// What an application and its documents share: the helper and the documents
// not closed yet (closed when the application quits or goes away).
struct OfficeAppState {
    OfficeProgram program;
    std::shared_ptr<OfficeHelper> helper;
    std::vector<OpenedDocument> open;

    OfficeAppState(OfficeProgram p, std::shared_ptr<OfficeHelper> h)
        : program(p), helper(std::move(h)) {}
    ~OfficeAppState();
    void CloseAll();
};

// Checks the input's signature, puts a working copy into the helper's folder
// (for a text file, its UTF-8 form) and loads it; the document must load as
// the program's kind (text or presentation).
bool OpenOfficeDocument(OfficeAppState& app, const std::string& input, std::string& id);

// Exports the document as PDF to `output`, which must not exist yet; a
// failure leaves nothing there.
bool ExportOfficeDocument(OfficeAppState& app, const std::string& id,
                          const std::string& output);

void CloseOfficeDocument(OfficeAppState& app, const std::string& id);

}  // namespace quillet
