/*
 * Converts /P between its stored number and the permission bits, and answers questions about them.
 * PermissionBitsFromP comes first; AssemblyForbidden and EffectivePermissions read its raw bits
 * together with the revision, while the remaining functions expect bits already made effective.
 * Nothing here keeps state.
 */
#include "pdf/crypt/permissions.h"

namespace quillet {

std::uint32_t PermissionBitsFromP(std::int64_t p) {
    // Signed and unsigned spellings meet here: -4 and 4294967292 both give 0xFFFFFFFC.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(p) & 0xFFFFFFFFu);
}

bool AssemblyForbidden(std::uint32_t p, int revision) {
    return (p & (revision <= 2 ? kPermitModify : kPermitAssemble)) == 0;
}

std::uint32_t EffectivePermissions(std::uint32_t p, int revision) {
    if (revision >= 3) return p & kAllPermissions;
    // Whatever a revision 2 value holds in bits 9 to 12 is dropped before they are derived: 0x14
    // (print and copy) becomes 0xA14.
    std::uint32_t bits = p & (kPermitPrint | kPermitModify | kPermitCopy | kPermitAnnotate);
    if (bits & kPermitAnnotate) bits |= kPermitFillForms;
    if (bits & kPermitCopy) bits |= kPermitAccessibility;
    if (bits & kPermitModify) bits |= kPermitAssemble;
    if (bits & kPermitPrint) bits |= kPermitPrintHighQuality;
    return bits;
}

bool IsRestricted(std::uint32_t effective) {
    return (effective & kAllPermissions) != kAllPermissions;
}

// Granting everything, 0x0F3C, gives 0xFFFFFFFC, which is -4; print alone, 0x0004, gives
// 0xFFFFF0C4, which is -3900.
std::int32_t OutputPValue(std::uint32_t effective) {
    // Bits 1 and 2 must be clear, bits 7, 8 and 13 to 32 set.
    std::uint32_t p = (effective & kAllPermissions) | 0xFFFFF0C0u;
    return static_cast<std::int32_t>(p);
}

std::string DescribePermissions(std::uint32_t effective) {
    static constexpr struct {
        std::uint32_t bit;
        const char* name;
    } kNames[] = {
        {kPermitPrint, "print"},          {kPermitPrintHighQuality, "high-quality print"},
        {kPermitModify, "modify"},        {kPermitCopy, "copy"},
        {kPermitAnnotate, "annotate"},    {kPermitFillForms, "fill forms"},
        {kPermitAccessibility, "accessibility"}, {kPermitAssemble, "assemble"},
    };
    std::string withheld;
    for (const auto& entry : kNames) {
        if (effective & entry.bit) continue;
        if (!withheld.empty()) withheld += ", ";
        withheld += entry.name;
    }
    return withheld.empty() ? "all permitted" : withheld + " withheld";
}

}  // namespace quillet
