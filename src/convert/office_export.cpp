#include "convert/office_export.h"

#include <memory>

#include "convert/dispatch_calls.h"
#include "platform/office/automation_registry.h"

namespace quillet {
namespace {

// Creates the application registered under `progId`. False with `errorText`
// set when nothing is registered or the application does not start.
bool CreateApplication(std::u16string_view progId, std::u16string_view notInstalled,
                       std::u16string_view cannotStart, std::shared_ptr<Dispatch>& app,
                       std::u16string& errorText) {
    std::shared_ptr<AutomationClass> cls = FindAutomationClass(progId);
    if (!cls) {
        errorText = notInstalled;
        return false;
    }
    app = cls->CreateInstance();
    if (!app) {
        errorText = cannotStart;
        return false;
    }
    return true;
}

void Quit(std::shared_ptr<Dispatch>& app) {
    InvokeDispatchMethod(*app, u"Quit", nullptr, 0);
    app.reset();
}

// Saves or exports the open document as PDF: the fixed-format export first,
// then the two save-as variants, all with the format code 17.
bool ExportWordDocument(Dispatch& document, const std::u16string& output) {
    Variant args[2] = {Variant::String(output), Variant::Int32(17)};
    bool ok = InvokeDispatchMethod(document, u"ExportAsFixedFormat", args, 2) ||
              InvokeDispatchMethod(document, u"SaveAs2", args, 2) ||
              InvokeDispatchMethod(document, u"SaveAs", args, 2);
    args[0].Clear();
    args[1].Clear();
    return ok;
}

// Save-as with the PDF file format 32, else the fixed-format export with 2.
bool ExportPresentation(Dispatch& presentation, const std::u16string& output) {
    Variant saveArgs[2] = {Variant::String(output), Variant::Int32(32)};
    bool ok = InvokeDispatchMethod(presentation, u"SaveAs", saveArgs, 2);
    if (!ok) {
        Variant exportArgs[2] = {Variant::String(output), Variant::Int32(2)};
        ok = InvokeDispatchMethod(presentation, u"ExportAsFixedFormat", exportArgs, 2);
        exportArgs[0].Clear();
        exportArgs[1].Clear();
    }
    saveArgs[0].Clear();
    saveArgs[1].Clear();
    return ok;
}

}  // namespace

bool WordToPdf(const std::u16string& input, const std::u16string& output,
               std::u16string& errorText) {
    std::shared_ptr<Dispatch> app;
    if (!CreateApplication(u"Word.Application", u"未安装 Word", u"无法启动 Word", app, errorText))
        return false;
    Variant visible = Variant::Bool(false);
    PutDispatchProperty(*app, u"Visible", visible);
    Variant alerts = Variant::Int32(0);
    PutDispatchProperty(*app, u"DisplayAlerts", alerts);

    bool ok = false;
    std::shared_ptr<Dispatch> documents;
    if (GetDispatchProperty(*app, u"Documents", documents)) {
        Variant openArg = Variant::String(input);
        std::shared_ptr<Dispatch> document;
        if (InvokeDispatchMethod(*documents, u"Open", &openArg, 1, &document)) {
            ok = ExportWordDocument(*document, output);
            Variant noSave = Variant::Int32(0);
            InvokeDispatchMethod(*document, u"Close", &noSave, 1);
            document.reset();
        }
        openArg.Clear();
        documents.reset();
    }
    Quit(app);
    if (!ok) errorText = u"Word 导出PDF失败";
    return ok;
}

bool PowerPointToPdf(const std::u16string& input, const std::u16string& output,
                     std::u16string& errorText) {
    std::shared_ptr<Dispatch> app;
    if (!CreateApplication(u"PowerPoint.Application", u"未安装 PowerPoint", u"无法启动 PowerPoint",
                           app, errorText))
        return false;

    bool ok = false;
    std::shared_ptr<Dispatch> presentations;
    if (GetDispatchProperty(*app, u"Presentations", presentations)) {
        // Path, read-only, not untitled, without a window.
        Variant openArgs[4] = {Variant::String(input), Variant::Bool(true), Variant::Bool(false),
                               Variant::Bool(false)};
        std::shared_ptr<Dispatch> presentation;
        if (InvokeDispatchMethod(*presentations, u"Open", openArgs, 4, &presentation)) {
            ok = ExportPresentation(*presentation, output);
            InvokeDispatchMethod(*presentation, u"Close", nullptr, 0);
            presentation.reset();
        }
        for (Variant& arg : openArgs) arg.Clear();
        presentations.reset();
    }
    Quit(app);
    if (!ok) errorText = u"PowerPoint 导出PDF失败";
    return ok;
}

}  // namespace quillet
