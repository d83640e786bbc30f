#include "convert/libreoffice_converter.h"

#include <unistd.h>

#include "convert/office_texts.h"
#include "filelist/path_helpers.h"
#include "platform/files.h"
#include "platform/office/content_sniff.h"
#include "platform/office/helper_count.h"
#include "platform/office/helper_protocol.h"
#include "platform/office/office_profile.h"
#include "platform/office/working_copy.h"
#include "platform/utf.h"

namespace quillet {
namespace {

// Load options: no dialogs, document macros never run whatever the profile
// says, and Chinese as the language, so that what brings no page size of its
// own (plain text, HTML, RTF without one) is laid out on A4.
constexpr const char* kLoadOptions =
    "Batch=true,EnableMacrosExecution=false,MacroSecurityLevel=3,Language=zh-CN";

struct KindTraits {
    int documentType;          // what the document must load as
    const char* exportFilter;  // LibreOffice's PDF export for that type
};

KindTraits TraitsOf(OfficeKind kind) {
    return kind == OfficeKind::Word ? KindTraits{office::kDocTypeText, "writer_pdf_Export"}
                                    : KindTraits{office::kDocTypePresentation, "impress_pdf_Export"};
}

bool Installed(const OfficeInstallation& installation, OfficeKind kind) {
    return kind == OfficeKind::Word ? installation.hasWriter : installation.hasImpress;
}

bool StartsWithPdfHeader(const std::string& path) {
    InputSample sample;
    return ReadInputSample(path, sample) && sample.head.starts_with("%PDF-");
}

// What a helper's answer means: success when the document loaded as `type`
// and a PDF was written to `pdf`.
ConvertResult ResultOf(OfficeKind kind, OfficeHelper::CallResult call, const office::Message& reply,
                       const std::string& type, const std::string& pdf) {
    switch (call) {
        case OfficeHelper::CallResult::Ok: break;
        case OfficeHelper::CallResult::TimedOut:
            return ConvertResult::Failure(OfficeExportFailedText(kind, ExportFailure::TimedOut));
        case OfficeHelper::CallResult::Cancelled:
            return ConvertResult::Failure(OfficeExportFailedText(kind, ExportFailure::Cancelled));
        case OfficeHelper::CallResult::TooLarge:
            return ConvertResult::Failure(OfficeExportFailedText(kind, ExportFailure::TooLarge));
        case OfficeHelper::CallResult::Failed:
            return ConvertResult::Failure(OfficeExportFailedText(kind));
    }
    if (reply.size() == 3 && reply[0] == "error" && reply[1] == "password")
        return ConvertResult::Failure(OfficeExportFailedText(kind, ExportFailure::PasswordProtected));
    // ok TYPE SAVED VIA: loaded as TYPE; SAVED "1" when the PDF was written.
    bool written = reply.size() == 4 && reply[0] == "ok" && reply[1] == type && reply[2] == "1" &&
                   StartsWithPdfHeader(pdf);
    return written ? ConvertResult::Success() : ConvertResult::Failure(OfficeExportFailedText(kind));
}

// What is left of one conversion in the helper's work folder goes when it ends.
struct WorkFiles {
    std::string folder;
    std::string pdf;
    ~WorkFiles() {
        if (!pdf.empty()) ::unlink(pdf.c_str());
        if (!folder.empty()) RemoveTree(FromUtf8(folder));
    }
};

}  // namespace

LibreOfficeConverter::LibreOfficeConverter(std::string parentFolder, OfficeHelperOptions options)
    : parentFolder_(std::move(parentFolder)), options_(options) {}

LibreOfficeConverter::~LibreOfficeConverter() = default;

pid_t LibreOfficeConverter::HelperProcess() const {
    return helper_ && helper_->Alive() ? helper_->ProcessId() : -1;
}

const OfficeInstallation& LibreOfficeConverter::Installation() {
    if (!installation_) installation_ = FindOfficeInstallation();
    return *installation_;
}

ConvertResult LibreOfficeConverter::Convert(OfficeKind kind, const std::u16string& input,
                                            const std::u16string& output, const CancelToken& cancel) {
    const KindTraits traits = TraitsOf(kind);
    const OfficeInstallation& installation = Installation();
    if (!Installed(installation, kind)) return ConvertResult::Failure(OfficeNotInstalledText(kind));

    // Bytes that are no office document and no text fail at once, without
    // LibreOffice, which would import them as text.
    std::string inputPath = ToUtf8(input);
    InputSample sample;
    if (!ReadInputSample(inputPath, sample)) return ConvertResult::Failure(OfficeExportFailedText(kind));
    OfficeContent content = SniffOfficeContent(sample.head, sample.tail);
    if (content == OfficeContent::Unknown) return ConvertResult::Failure(OfficeExportFailedText(kind));
    // Markup in a .txt file is shown as the text it is.
    bool asText = content == OfficeContent::Text ||
                  (content == OfficeContent::Markup && PathExtension(input) == u".txt");

    if (!helper_ || !helper_->Alive()) {
        helper_.reset();  // a dead helper's folder goes before the next one starts
        std::string parent = parentFolder_.empty() ? ToUtf8(TempFolderPath()) : parentFolder_;
        helper_ = OfficeHelper::Start(installation, parent, cancel, options_);
        if (!helper_)
            return ConvertResult::Failure(cancel.IsCancelled()
                                              ? OfficeExportFailedText(kind, ExportFailure::Cancelled)
                                              : OfficeCannotStartText(kind));
    }

    // Plain text goes in as UTF-8, decoded from its real encoding.
    WorkFiles work;
    work.folder = helper_->NewWorkPath("doc-");
    std::string copy = MakeWorkingCopy(inputPath, work.folder, asText);
    if (copy.empty()) {
        work.folder.clear();
        return ConvertResult::Failure(OfficeExportFailedText(kind));
    }
    work.pdf = work.folder + ".pdf";
    // Text has no filter LibreOfficeKit cannot load; everything else may fall
    // back on LibreOffice's own conversion.
    std::string fallback = asText ? "" : traits.exportFilter;
    std::string type = std::to_string(traits.documentType);
    office::Message reply;
    OfficeHelper::CallResult call = helper_->Call(
        {"convert", FileUrl(copy), kLoadOptions, type, FileUrl(work.pdf), work.pdf, fallback}, reply,
        cancel);
    ConvertResult result = ResultOf(kind, call, reply, type, work.pdf);
    if (result.ok && !MoveFileNoReplace(FromUtf8(work.pdf), output))
        return ConvertResult::Failure(OfficeExportFailedText(kind));
    if (result.ok) work.pdf.clear();
    return result;
}

std::unique_ptr<OfficeConverter> MakeOfficeConverter(const std::u16string& jobFolder, int sideBySide) {
    OfficeHelperOptions options;
    options.sideBySide = sideBySide;
    return std::make_unique<LibreOfficeConverter>(ToUtf8(jobFolder), options);
}

// One helper for every two cores and 700 MiB of available memory, at most
// four (QUILLET_OFFICE_JOBS overrides).
int OfficeParallelism(int documents) { return OfficeHelperCount(documents); }

}  // namespace quillet
