/*
 * Runs one conversion as a fixed sequence: create the application, disable macros, fetch its
 * document collection, open the input, try the save and export members in turn, close, quit. One
 * CallWatch spans the sequence, and the open, export, close and quit steps are skipped once it has
 * ended. The helpers report failure as a plain bool, which Outcome turns into a reason by asking
 * the watch. The caller must have entered a COM apartment on this thread first.
 */
#include "platform/win32/office/office_automation.h"

#include <objbase.h>

#include <string>

#include "platform/win32/office/call_watch.h"
#include "platform/win32/office/dispatch_calls.h"

namespace quillet::win32 {
namespace {

// msoAutomationSecurityForceDisable: documents opened by automation run no
// macros, whatever the user's own macro settings say.
constexpr LONG kMacrosForceDisabled = 3;

// The code for PDF depends on the member called, not just on the application: Word takes 17 in all
// the members tried here, whereas PowerPoint takes 32 in SaveAs and 2 in ExportAsFixedFormat.
constexpr LONG kWordPdfFormat = 17;        // wdExportFormatPDF, wdFormatPDF
constexpr LONG kPowerPointPdfSave = 32;    // ppSaveAsPDF
constexpr LONG kPowerPointPdfExport = 2;   // ppFixedFormatTypePDF

// The application runs in a folder of its own, so a relative path would name
// a file there: paths are handed over absolute.
std::u16string FullPath(std::u16string_view path) {
    const std::wstring wide(path.begin(), path.end());
    // Asked without a buffer, the function returns the length including the terminator; the second
    // call returns it without. For C:\a.doc that is 9, then 8, so the first 8 characters are the
    // path.
    DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) return std::u16string(path);
    std::wstring full(size, L'\0');
    size = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    // A size that does not fit means the full path grew between the two calls, as it can when the
    // current directory changes. The path is then handed on as it came.
    if (size == 0 || size >= full.size()) return std::u16string(path);
    return std::u16string(full.begin(), full.begin() + size);
}

// Call this before Open: the setting governs documents opened after it.
void DisableMacros(IDispatch* application) {
    Variant forceDisable;
    Variant::Int(forceDisable, kMacrosForceDisabled);
    PutDispatchProperty(application, L"AutomationSecurity", forceDisable);  // older suites lack it
}

bool Going(const CallWatch& watch) { return watch.Ended() == CallWatch::Ending::None; }

// Takes the reference by value, so the application is released on return even when the watch has
// ended and no Quit is sent.
void Quit(DispatchPtr application, const CallWatch& watch) {
    if (Going(watch)) InvokeDispatchMethod(application.get(), L"Quit", nullptr, 0);
}

// `failure` unless the watch ended, which then says why.
AutomationOutcome Outcome(bool converted, const CallWatch& watch,
                          AutomationOutcome failure = AutomationOutcome::ExportFailed) {
    // Success is tested before the watch: a PDF saved just before the deadline still counts as
    // Converted, even if the limit runs out during Close or Quit.
    if (converted) return AutomationOutcome::Converted;
    switch (watch.Ended()) {
        case CallWatch::Ending::TimedOut: return AutomationOutcome::TimedOut;
        case CallWatch::Ending::Cancelled: return AutomationOutcome::Cancelled;
        case CallWatch::Ending::None: break;
    }
    return failure;
}

// CLSIDFromProgID, then CoCreateInstance as a local server for IDispatch;
// Converted here means the application is there to be driven.
AutomationOutcome CreateApplication(const wchar_t* programId, const CallWatch& watch, DispatchPtr& application) {
    if (!Going(watch)) return Outcome(false, watch);  // cancelled before it started
    CLSID clsid;
    if (FAILED(::CLSIDFromProgID(programId, &clsid))) return AutomationOutcome::NotInstalled;
    IDispatch* created = nullptr;
    HRESULT hr = ::CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                    reinterpret_cast<void**>(&created));
    // A start that fails because the watch ended is reported as TimedOut or Cancelled, and as
    // CannotStart only while the watch is still going.
    if (FAILED(hr) || !created) return Outcome(false, watch, AutomationOutcome::CannotStart);
    application.reset(created);
    return AutomationOutcome::Converted;
}

// The output path and a format code, the two arguments of every save or export.
bool SaveAsPdf(IDispatch* document, const wchar_t* member, std::u16string_view output, LONG format,
               const CallWatch& watch) {
    // This check also ends the callers' chains of attempts: once the watch has ended, each
    // remaining alternative returns false without sending a request.
    if (!Going(watch)) return false;
    Variant path, code;
    Variant::Bstr(path, output);
    Variant::Int(code, format);
    const Variant* arguments[] = {&path, &code};
    return InvokeDispatchMethod(document, member, arguments, 2);
}

bool ExportWordDocument(IDispatch* documents, std::u16string_view input, std::u16string_view output,
                        const CallWatch& watch) {
    Variant path;
    Variant::Bstr(path, input);
    const Variant* openArguments[] = {&path};
    DispatchPtr document;
    if (!InvokeDispatchMethod(documents, L"Open", openArguments, 1, &document)) return false;
    // The first member that succeeds ends the chain. A member the application does not know fails
    // at the name lookup, and the next one is tried.
    const bool saved = SaveAsPdf(document.get(), L"ExportAsFixedFormat", output, kWordPdfFormat, watch) ||
                       SaveAsPdf(document.get(), L"SaveAs2", output, kWordPdfFormat, watch) ||
                       SaveAsPdf(document.get(), L"SaveAs", output, kWordPdfFormat, watch);
    Variant doNotSave;
    // Zero is Word's code for closing without saving changes, so that Close does not ask about
    // them. The result of Close is ignored, because the export has already decided the outcome.
    Variant::Int(doNotSave, 0);
    const Variant* closeArguments[] = {&doNotSave};
    if (Going(watch)) InvokeDispatchMethod(document.get(), L"Close", closeArguments, 1);
    return saved;
}

bool ExportPresentation(IDispatch* presentations, std::u16string_view input, std::u16string_view output,
                        const CallWatch& watch) {
    Variant path, readOnly, untitled, withWindow;
    Variant::Bstr(path, input);
    Variant::Bool(readOnly, true);
    Variant::Bool(untitled, false);
    Variant::Bool(withWindow, false);
    // Open takes these by position, so the order must stay: path, read-only, untitled, with
    // window. False for the last opens the presentation without a window; unlike the Word path,
    // nothing here sets Visible.
    const Variant* openArguments[] = {&path, &readOnly, &untitled, &withWindow};
    DispatchPtr presentation;
    if (!InvokeDispatchMethod(presentations, L"Open", openArguments, 4, &presentation)) return false;
    // SaveAs comes first here, the reverse of Word's order, and each member gets its own format
    // code.
    const bool saved = SaveAsPdf(presentation.get(), L"SaveAs", output, kPowerPointPdfSave, watch) ||
                       SaveAsPdf(presentation.get(), L"ExportAsFixedFormat", output, kPowerPointPdfExport, watch);
    if (Going(watch)) InvokeDispatchMethod(presentation.get(), L"Close", nullptr, 0);
    return saved;
}

}  // namespace

AutomationOutcome WordToPdf(std::u16string_view input, std::u16string_view output, const AutomationLimits& limits) {
    // Declared before the application pointer and so destroyed after it: the references are
    // released while the filter is still registered. The cancel pointer is dereferenced here and
    // must not be null.
    const CallWatch watch(limits.timeLimit, *limits.cancel);
    DispatchPtr word;
    if (AutomationOutcome created = CreateApplication(L"Word.Application", watch, word);
        created != AutomationOutcome::Converted) {
        return created;
    }
    Variant invisible, noAlerts;
    Variant::Bool(invisible, false);
    Variant::Int(noAlerts, 0);
    PutDispatchProperty(word.get(), L"Visible", invisible);
    PutDispatchProperty(word.get(), L"DisplayAlerts", noAlerts);
    DisableMacros(word.get());
    bool converted = false;
    // The watch is asked again because the limit may have run out while the collection was
    // fetched. The collection pointer lives only for this if statement, so it is released before
    // Quit is sent.
    if (DispatchPtr documents = GetDispatchProperty(word.get(), L"Documents"); documents && Going(watch))
        converted = ExportWordDocument(documents.get(), FullPath(input), FullPath(output), watch);
    Quit(std::move(word), watch);
    return Outcome(converted, watch);
}

AutomationOutcome PowerPointToPdf(std::u16string_view input, std::u16string_view output,
                                  const AutomationLimits& limits) {
    const CallWatch watch(limits.timeLimit, *limits.cancel);
    DispatchPtr powerPoint;
    if (AutomationOutcome created = CreateApplication(L"PowerPoint.Application", watch, powerPoint);
        created != AutomationOutcome::Converted) {
        return created;
    }
    DisableMacros(powerPoint.get());
    bool converted = false;
    // As for Word, a missing collection leaves converted false, which ends as ExportFailed unless
    // the watch has ended.
    if (DispatchPtr presentations = GetDispatchProperty(powerPoint.get(), L"Presentations");
        presentations && Going(watch)) {
        converted = ExportPresentation(presentations.get(), FullPath(input), FullPath(output), watch);
    }
    Quit(std::move(powerPoint), watch);
    return Outcome(converted, watch);
}

ComApartment::ComApartment() {
    const HRESULT hr = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // On a thread already in a multithreaded apartment the call fails with RPC_E_CHANGED_MODE.
    // Then entered_ stays false and the destructor leaves that apartment alone.
    entered_ = SUCCEEDED(hr);  // S_FALSE too: the call must be balanced
}

ComApartment::~ComApartment() {
    // Must run on the thread that constructed the object, and after the COM references obtained
    // there have been released.
    if (entered_) ::CoUninitialize();
}

}  // namespace quillet::win32
