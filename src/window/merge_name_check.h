#pragma once
// Whether a merge name can become a file name on this system. The merged file
// is named name + "_合并.pdf" (with "(2)" to "(999)" before ".pdf" when that
// is taken), so a name the file system cannot take is refused before the job
// starts: on Linux one with "/" or a NUL, or whose file name would pass 255
// bytes; on Windows also one with \ : * ? " < > | or a control character, one
// that names a device (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, also
// with an extension: "con.txt"), or whose file name would pass 255 characters.
#include <string>

namespace quillet {

// The refusal's text, or empty when the name can be used. An empty name is
// fine: the job uses the default name then.
std::u16string MergeNameProblem(const std::u16string& name);

}  // namespace quillet
