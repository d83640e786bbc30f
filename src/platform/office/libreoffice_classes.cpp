// The LibreOffice backend's answer to the program identifiers: "Word.Application"
// is registered when Writer is installed, "PowerPoint.Application" when
// Impress is; creating either takes the job's helper process (or starts one).
#include "platform/office/automation_registry.h"
#include "platform/office/libreoffice_objects.h"
#include "platform/office/office_host.h"
#include "platform/office/office_install.h"

namespace quillet {
namespace {

class LibreOfficeClass : public AutomationClass {
public:
    LibreOfficeClass(OfficeProgram program, OfficeInstallation installation)
        : program_(program), installation_(std::move(installation)) {}

    std::shared_ptr<Dispatch> CreateInstance() override {
        return MakeLibreOfficeApplication(program_, AcquireOfficeHelper(installation_));
    }

private:
    OfficeProgram program_;
    OfficeInstallation installation_;
};

}  // namespace

std::shared_ptr<AutomationClass> FindLibreOfficeClass(std::u16string_view progId) {
    bool word = progId == u"Word.Application";
    if (!word && progId != u"PowerPoint.Application") return nullptr;
    OfficeInstallation installation = FindOfficeInstallation();
    if (word ? !installation.hasWriter : !installation.hasImpress) return nullptr;
    return std::make_shared<LibreOfficeClass>(word ? OfficeProgram::Writer : OfficeProgram::Impress,
                                              std::move(installation));
}

}  // namespace quillet
