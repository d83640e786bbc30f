/*
 * Checks how the signed /P number becomes permission bits, how the revision changes their meaning,
 * and how permissions are written back. In the input tests PermissionBitsFromP runs first, and its
 * result goes with the revision to AssemblyForbidden or EffectivePermissions; OutputPValue covers
 * the opposite direction. The numbers rest on two's complement: -12 is ~11, so bits 1, 2 and 4 are
 * clear, counting from 1.
 */
#include "pdf/crypt/permissions.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

// /P values as qpdf writes them for its restriction options.
TEST(Permissions, AssemblyForbiddenFollowsTheRevisionsBit) {
    struct Case {
        // Wide enough for both spellings of one value: 4294966268 is 2^32 - 1028, so it must give
        // the same bits as -1028.
        std::int64_t p;
        int revision;
        bool forbidden;
        const char* what;
    };
    const Case cases[] = {
        {-4, 2, false, "R2, everything allowed"},
        {-12, 2, true, "R2 --modify=n: bit 4 clear"},
        {-8, 2, false, "R2 --print=n"},
        {-64, 2, true, "R2, bits 3 to 6 clear"},
        {-4, 6, false, "R6, everything allowed"},
        {-1028, 6, true, "R6 --assemble=n: bit 11 clear, bit 4 set"},
        {-1324, 4, true, "R4 --modify=none: bits 4, 6, 9 and 11 clear"},
        {-300, 3, false, "R3 --modify=assembly: bit 4 clear, bit 11 set"},
        {-2056, 6, false, "R6 --print=none"},
        {4294966268, 6, true, "R6 --assemble=n written unsigned"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AssemblyForbidden(PermissionBitsFromP(c.p), c.revision), c.forbidden) << c.what;
    }
}

TEST(Permissions, RevisionTwoGrantsTheLaterBitsThroughItsOwn) {
    // R2 leaves bits 9 to 12 undefined (often set); they follow bits 6, 5, 4, 3.
    EXPECT_EQ(EffectivePermissions(PermissionBitsFromP(-4), 2), kAllPermissions);
    const std::uint32_t noPrint = EffectivePermissions(PermissionBitsFromP(-8), 2);
    EXPECT_EQ(noPrint & (kPermitPrint | kPermitPrintHighQuality), 0u);
    // Putting the two print bits back gives the full set, so no other permission was lost.
    EXPECT_EQ(noPrint | kPermitPrint | kPermitPrintHighQuality, kAllPermissions);
    const std::uint32_t noModify = EffectivePermissions(PermissionBitsFromP(-12), 2);
    EXPECT_EQ(noModify, kAllPermissions & ~(kPermitModify | kPermitAssemble));
    // -20 clears bit 5 only among the permissions; bit 10 is set in the input but has to follow
    // bit 5 down.
    const std::uint32_t noCopy = EffectivePermissions(PermissionBitsFromP(-20), 2);
    EXPECT_EQ(noCopy, kAllPermissions & ~(kPermitCopy | kPermitAccessibility));
    const std::uint32_t noAnnotate = EffectivePermissions(PermissionBitsFromP(-36), 2);
    EXPECT_EQ(noAnnotate, kAllPermissions & ~(kPermitAnnotate | kPermitFillForms));
    // From revision 3 on the bits are taken as they stand, reserved ones dropped.
    EXPECT_EQ(EffectivePermissions(PermissionBitsFromP(-2056), 6),
              kAllPermissions & ~(kPermitPrint | kPermitPrintHighQuality));
}

TEST(Permissions, RestrictionsCombineByIntersection) {
    const std::uint32_t noPrintR2 = EffectivePermissions(PermissionBitsFromP(-8), 2);
    // Under revision 6 bit 10 stands on its own, so the same -20 withholds copying but not
    // accessibility, and the description below names only copy.
    const std::uint32_t noCopyR6 = EffectivePermissions(PermissionBitsFromP(-20), 6);
    const std::uint32_t both = noPrintR2 & noCopyR6;
    EXPECT_TRUE(IsRestricted(both));
    EXPECT_EQ(DescribePermissions(both), "print, high-quality print, copy withheld");
    EXPECT_FALSE(IsRestricted(kAllPermissions));
    EXPECT_EQ(DescribePermissions(kAllPermissions), "all permitted");
}

TEST(Permissions, OutputPHasTheReservedBitsSet) {
    EXPECT_EQ(OutputPValue(kAllPermissions), -4);  // what qpdf writes for "everything"
    EXPECT_EQ(OutputPValue(0), -3904);             // 0xFFFFF0C0: only reserved bits
    // Clearing bits 3 and 12 takes 4 and 2048 from -4, which gives -2056.
    EXPECT_EQ(OutputPValue(kAllPermissions & ~kPermitPrint & ~kPermitPrintHighQuality), -2056);
    // Reserved and undefined input bits never leak into the value.
    EXPECT_EQ(OutputPValue(0xFFFFFFFFu), -4);
}

}  // namespace
}  // namespace quillet
