/*
 * Answers two questions from a document's decryption state: whether its pages may be assembled,
 * and which permissions it brings along. Both weigh the permission bits together with the
 * revision, and a document without decryption counts as unrestricted.
 */
#include "pdf/merge/input_permissions.h"

#include "pdf/crypt/permissions.h"
#include "pdf/crypt/refusal_text.h"

namespace quillet {

std::optional<std::u16string> AssemblyRefusal(const PdfDocument& document) {
    const DocumentDecryption* decryption = document.Decryption();
    if (!decryption || !AssemblyForbidden(decryption->permissions(), decryption->revision())) return std::nullopt;
    return AssemblyForbiddenRefusal();
}

std::uint32_t InputPermissions(const PdfDocument& document) {
    const DocumentDecryption* decryption = document.Decryption();
    if (!decryption) return kAllPermissions;
    return EffectivePermissions(decryption->permissions(), decryption->revision());
}

}  // namespace quillet
