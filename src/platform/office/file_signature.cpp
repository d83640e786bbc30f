/*
 * Matches a document's leading bytes against the container its extension calls for; a head shorter
 * than the signature fails, while ".txt" passes even when empty.
 */
#include "platform/office/file_signature.h"

namespace quillet {

bool SignatureFits(std::string_view extension, std::string_view head) {
    constexpr std::string_view zip = "PK\x03\x04";
    constexpr std::string_view ole2 = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    if (extension == ".docx" || extension == ".pptx") return head.starts_with(zip);
    if (extension == ".doc" || extension == ".ppt") return head.starts_with(ole2);
    if (extension == ".rtf") return head.starts_with("{\\rtf");
    return extension == ".txt";
}

}  // namespace quillet
