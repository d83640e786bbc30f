#pragma once
// The input as the helper process gets it: read without blocking, looked at,
// and copied into a folder of its own under the source's own file name (so
// that a file-name field in the document shows that name, not ours).
#include <string>

#include "platform/office/content_sniff.h"

namespace quillet {

struct InputSample {
    std::string head;  // the first bytes
    std::string tail;  // the last bytes (all of a small file)
};

// Reads the start and the end of a regular file; false for anything that is
// not one (a folder, a FIFO posing as a document) or cannot be read. Opening
// never blocks.
bool ReadInputSample(const std::string& path, InputSample& sample);

// Creates `folder` (mode 0700) and copies `input` into it under its own file
// name; with `asText` the copy is the text's UTF-8 form with a byte order mark.
// Returns the copy's path, or empty (with nothing left in `folder`) on failure.
std::string MakeWorkingCopy(const std::string& input, const std::string& folder, bool asText);

}  // namespace quillet
