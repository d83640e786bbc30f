/*
 * Answers automation calls with three objects: the application hands out a collection, whose Open
 * hands out documents. A caller first turns a member name into a number with GetIDsOfNames and
 * then passes that number to Invoke on the same object. The objects share one OfficeAppState,
 * which lives until the last of them is released and then closes what is still open. Failures are
 * reported as a plain false.
 */
#include "platform/office/libreoffice_objects.h"

#include <string_view>

#include "platform/office/libreoffice_documents.h"
#include "platform/utf.h"

namespace quillet {
namespace {

struct Member {
    std::u16string_view name;
    DispId id;
};

// Names must match exactly, including case; `id` is left alone when there is no match.
template <std::size_t N>
bool LookUp(const Member (&members)[N], std::u16string_view name, DispId& id) {
    for (const Member& m : members)
        if (m.name == name) {
            id = m.id;
            return true;
        }
    return false;
}

// The argument at natural position `i`; automation passes them last first.
const Variant* Arg(const DispatchParams& p, unsigned i) {
    // For a call with (path, format), args[0] is the format and args[1] the path, so Arg(p, 0)
    // reads args[2 - 1 - 0].
    return i < p.argCount ? &p.args[p.argCount - 1 - i] : nullptr;
}

bool IsMethod(std::uint16_t flags) { return (flags & kDispatchMethod) != 0; }

// Numbers are meaningful only within one class: 1 is the export here but Visible on the
// application.
enum : DispId { kExportAsFixedFormat = 1, kSaveAs2, kSaveAs, kClose };

// Holds just an id into the shared state, not the document. After Quit has closed the document
// this object still exists: its exports fail, and its Close does nothing and reports success.
class LoDocument : public Dispatch {
public:
    LoDocument(std::shared_ptr<OfficeAppState> app, std::string id)
        : app_(std::move(app)), id_(std::move(id)) {}

    bool GetIDsOfNames(std::u16string_view name, DispId& id) override {
        static const Member writer[] = {{u"ExportAsFixedFormat", kExportAsFixedFormat},
                                        {u"SaveAs2", kSaveAs2},
                                        {u"SaveAs", kSaveAs},
                                        {u"Close", kClose}};
        // No SaveAs2 here, so looking that name up on a presentation fails.
        static const Member impress[] = {{u"ExportAsFixedFormat", kExportAsFixedFormat},
                                         {u"SaveAs", kSaveAs},
                                         {u"Close", kClose}};
        return app_->program == OfficeProgram::Writer ? LookUp(writer, name, id)
                                                      : LookUp(impress, name, id);
    }

    bool Invoke(DispId id, std::uint16_t flags, const DispatchParams& params, Variant* result) override {
        if (result) result->Clear();
        if (!IsMethod(flags)) return false;
        // Handled before the arguments are looked at, because Close needs none; those passed are
        // ignored.
        if (id == kClose) {
            CloseOfficeDocument(*app_, id_);
            return true;
        }
        const Variant* path = Arg(params, 0);
        const Variant* format = Arg(params, 1);
        // The pointers are tested before their types, and the types before the values. A format
        // passed as another variant type is refused even if its number is right.
        if (!path || path->type != VariantType::String || !format ||
            format->type != VariantType::Int32 || format->intValue != PdfCode(id))
            return false;
        return ExportOfficeDocument(*app_, id_, ToUtf8(path->stringValue));
    }

private:
    // The format code that means PDF for each export member.
    int PdfCode(DispId member) const {
        // For Writer the code is 17 with each export member. For Impress it depends on the member:
        // SaveAs with 32 passes, while ExportAsFixedFormat with 32 is refused because it wants 2.
        if (app_->program == OfficeProgram::Writer) return 17;
        return member == kSaveAs ? 32 : 2;
    }

    std::shared_ptr<OfficeAppState> app_;
    std::string id_;
};

class LoCollection : public Dispatch {
public:
    explicit LoCollection(std::shared_ptr<OfficeAppState> app) : app_(std::move(app)) {}

    bool GetIDsOfNames(std::u16string_view name, DispId& id) override {
        static const Member members[] = {{u"Open", 1}};
        return LookUp(members, name, id);
    }

    // The member number is not checked, since Open is the only one; arguments after the path are
    // ignored.
    bool Invoke(DispId, std::uint16_t flags, const DispatchParams& params, Variant* result) override {
        if (result) result->Clear();
        const Variant* path = Arg(params, 0);
        if (!IsMethod(flags) || !path || path->type != VariantType::String) return false;
        std::string id;
        if (!OpenOfficeDocument(*app_, ToUtf8(path->stringValue), id)) return false;
        // When the caller takes no result the document still stays in the shared list, and is
        // closed with the application.
        if (result) *result = Variant::Object(std::make_shared<LoDocument>(app_, id));
        return true;
    }

private:
    std::shared_ptr<OfficeAppState> app_;
};

// kDocuments serves both "Documents" and "Presentations".
enum : DispId { kVisible = 1, kDisplayAlerts, kDocuments, kQuit };

class LoApplication : public Dispatch {
public:
    explicit LoApplication(std::shared_ptr<OfficeAppState> app) : app_(std::move(app)) {}

    bool GetIDsOfNames(std::u16string_view name, DispId& id) override {
        static const Member writer[] = {{u"Visible", kVisible},
                                        {u"DisplayAlerts", kDisplayAlerts},
                                        {u"Documents", kDocuments},
                                        {u"Quit", kQuit}};
        static const Member impress[] = {
            {u"Visible", kVisible}, {u"Presentations", kDocuments}, {u"Quit", kQuit}};
        return app_->program == OfficeProgram::Writer ? LookUp(writer, name, id)
                                                      : LookUp(impress, name, id);
    }

    bool Invoke(DispId id, std::uint16_t flags, const DispatchParams& params, Variant* result) override {
        if (result) result->Clear();
        switch (id) {
            // Exactly one argument is required, but its value is not read.
            case kVisible:
            case kDisplayAlerts:
                // Nothing is ever shown; the settings are accepted as they are.
                return (flags & kDispatchPropertyPut) != 0 && params.argCount == 1;
            // Each read makes a new collection over the same state, so documents opened through
            // different collections end up in one list.
            case kDocuments:
                if (!(flags & kDispatchPropertyGet) || !result) return false;
                *result = Variant::Object(std::make_shared<LoCollection>(app_));
                return true;
            // Quit closes the documents but does not stop the helper, which the shared state holds
            // until the last object is gone.
            case kQuit:
                if (!IsMethod(flags)) return false;
                app_->CloseAll();
                return true;
            default:
                return false;
        }
    }

private:
    std::shared_ptr<OfficeAppState> app_;
};

}  // namespace

// Refusing a null helper here is what lets OpenOfficeDocument dereference app.helper unchecked.
std::shared_ptr<Dispatch> MakeLibreOfficeApplication(OfficeProgram program,
                                                     std::shared_ptr<OfficeHelper> helper) {
    if (!helper) return nullptr;
    return std::make_shared<LoApplication>(std::make_shared<OfficeAppState>(program, std::move(helper)));
}

}  // namespace quillet
