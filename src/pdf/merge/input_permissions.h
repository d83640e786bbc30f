#pragma once
// What an encrypted input's permissions mean for a merge: an input whose
// author forbade assembling its pages is not merged, and the others' user
// permissions are carried on to the merged file.
#include <cstdint>
#include <optional>
#include <string>

#include "pdf/reader/pdf_document.h"

namespace quillet {

// The refusal text when the opened document forbids assembly; none otherwise.
std::optional<std::u16string> AssemblyRefusal(const PdfDocument& document);

// The document's effective user permissions (see pdf/crypt/permissions.h);
// every permission for a file that is not encrypted.
std::uint32_t InputPermissions(const PdfDocument& document);

}  // namespace quillet
