#pragma once
// The user access permissions of an encrypted file (/P), what they mean for
// merging, and the /P of a merged file.
//
// Bits are numbered from 1, as the PDF standard numbers them. Revision 2
// defines bits 3 to 6 only; revisions 3 and later add bits 9 to 12, some of
// which take over part of what a revision 2 bit granted.
#include <cstdint>
#include <string>

namespace quillet {

inline constexpr std::uint32_t kPermitPrint = 1u << 2;              // bit 3
inline constexpr std::uint32_t kPermitModify = 1u << 3;             // bit 4
inline constexpr std::uint32_t kPermitCopy = 1u << 4;               // bit 5
inline constexpr std::uint32_t kPermitAnnotate = 1u << 5;           // bit 6
inline constexpr std::uint32_t kPermitFillForms = 1u << 8;          // bit 9
inline constexpr std::uint32_t kPermitAccessibility = 1u << 9;      // bit 10
inline constexpr std::uint32_t kPermitAssemble = 1u << 10;          // bit 11
inline constexpr std::uint32_t kPermitPrintHighQuality = 1u << 11;  // bit 12
// Every permission bit; the others are reserved.
inline constexpr std::uint32_t kAllPermissions = 0x0F3C;

// The 32 bits of a /P value as read (files write it signed or unsigned).
std::uint32_t PermissionBitsFromP(std::int64_t p);

// True when the author forbade assembling the document (inserting, deleting
// or rotating pages, building outlines), which merging does. Revision 2
// ties assembly to bit 4. From revision 3 on bit 11 alone decides: bit 4
// then covers only the edits that bits 6, 9 and 11 do not, so a file with
// bit 4 set and bit 11 clear (what qpdf's --assemble=n writes) forbids it.
bool AssemblyForbidden(std::uint32_t p, int revision);

// The permission bits (kAllPermissions at most) as revisions 3 and later read
// them. A revision 2 value grants bits 9 to 12 through the bit that governed
// those actions then: forms with annotations, accessibility with copying,
// assembly with modifying, high-quality printing with printing.
std::uint32_t EffectivePermissions(std::uint32_t p, int revision);

// True when some permission is withheld, so a merged file that contains the
// document must carry the restriction on.
bool IsRestricted(std::uint32_t effective);

// The /P entry of an encrypted merged file granting exactly `effective`
// (the intersection of the inputs' effective permissions), with the reserved
// bits set as the standard requires; as a signed 32-bit value.
std::int32_t OutputPValue(std::uint32_t effective);

// The withheld permissions in words for the debug log, e.g.
// "print, copy withheld"; "all permitted" when none is.
std::string DescribePermissions(std::uint32_t effective);

}  // namespace quillet
