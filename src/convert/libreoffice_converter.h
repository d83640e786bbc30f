#pragma once
// The office converter on LibreOffice: one quillet-office helper process,
// started for the first file and kept for the next ones (starting LibreOffice
// costs seconds), replaced when it has died or was killed.
#include <memory>
#include <optional>
#include <string>

#include "convert/office_converter.h"
#include "platform/office/office_helper.h"
#include "platform/office/office_install.h"

namespace quillet {

class LibreOfficeConverter : public OfficeConverter {
public:
    // The helper's private folder is made inside `parentFolder` (a native
    // path), or in the temporary folder when it is empty. The options say
    // how many helpers run side by side, and give the system's network only
    // to tests of the defences that do not need the helper's namespace.
    explicit LibreOfficeConverter(std::string parentFolder = {}, OfficeHelperOptions options = {});
    ~LibreOfficeConverter() override;

    ConvertResult Convert(OfficeKind kind, const std::u16string& input, const std::u16string& output,
                          const CancelToken& cancel = NeverCancelled()) override;

    // The helper's process id (its process group), or -1 when none runs.
    pid_t HelperProcess() const;

private:
    const OfficeInstallation& Installation();

    std::string parentFolder_;
    OfficeHelperOptions options_;
    std::optional<OfficeInstallation> installation_;
    std::unique_ptr<OfficeHelper> helper_;
};

}  // namespace quillet
