#pragma once
// Whether a document's first bytes fit its extension, checked before
// LibreOffice sees it: LibreOffice imports any bytes at all as a text
// document, so a damaged or mislabelled file would otherwise "convert".
#include <string_view>

namespace quillet {

// `extension` lower-cased with its dot. ".docx"/".pptx" need a zip container,
// ".doc"/".ppt" an OLE2 compound file, ".rtf" "{\rtf"; ".txt" takes anything.
// Any other extension fits nothing.
bool SignatureFits(std::string_view extension, std::string_view head);

}  // namespace quillet
