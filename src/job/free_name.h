#pragma once
// Publishing under the first free name of the numbered series (name,
// name(2) … name(999)). Each name is taken atomically and never replaces a
// file: a name that appears meanwhile (another program, another job in the
// same folder) moves the search on to the next one.
#include <string>

#include "platform/cancel_token.h"
#include "platform/files.h"

namespace quillet {

class OutputFile;

struct PlacedFile {
    std::u16string path;                       // the name taken; empty when none was
    FileProblem problem = FileProblem::None;   // why not, when the file system said
    bool cancelled = false;                    // a cancel request stopped the copy
    bool Ok() const { return !path.empty(); }
};

// Gives a finished output file (made in the folder of `wanted`) its name.
PlacedFile PublishUnderFreeName(OutputFile& file, const std::u16string& wanted);

// Moves the finished file `from` to the first free name for `wanted`: by a
// rename on one file system, else by a copy into an unnamed file in the
// target folder that is named the same way once complete. The result gets
// the usual mode of a new file. `from` is gone afterwards only on success.
PlacedFile MoveToFreeName(const std::u16string& from, const std::u16string& wanted, const CancelToken& cancel);

}  // namespace quillet
