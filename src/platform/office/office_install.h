#pragma once
// Finding the LibreOffice installation the office export drives.
#include <string>

namespace quillet {

struct OfficeInstallation {
    std::string programDir;  // the folder holding soffice and the kit library; empty: none
    bool hasWriter = false;
    bool hasImpress = false;
};

// QUILLET_OFFICE_PROGRAM_DIR, when set, names the program folder to use and
// nothing else is searched (an empty folder therefore means "not
// installed"). Otherwise the folder of `soffice` on PATH (symbolic links
// resolved), then the usual installation folders. A folder counts when it
// holds the kit library; Writer and Impress count when their modules are
// registered beside it.
OfficeInstallation FindOfficeInstallation();

// The same test on one given program folder.
OfficeInstallation InspectOfficeProgramDir(const std::string& programDir);

}  // namespace quillet
