/*
 * Fills a PdfMerger by hand, has BuildMergedFile turn it into a whole PDF in memory, and checks
 * what is built around the added objects: header, catalog, page tree, outline, cross-reference
 * table and trailer. Added objects are numbered from 3 in the order of the calls, because 1 and 2
 * belong to the catalog and the page tree. The outline is numbered after the last of them, so the
 * expected numbers depend on how many objects a test adds.
 */
#include "pdf/merge/merged_file.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet {
namespace {

// The number is reserved first and the body written next, so the two stay paired. No number is
// returned: callers count from 3 and use the finished file's numbers in their bodies.
void AddObject(PdfMerger& merger, const std::string& body) {
    merger.objects.ReserveNumber();
    merger.objects.WriteObject(body);
}

const char kHeader[] = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";

TEST(MergedFile, LayoutOfOnePageWithOneBookmarkByteForByte) {
    PdfMerger merger;
    AddObject(merger, "<</Length 5 >>\nstream\nBT ET\nendstream");
    AddObject(merger, "<</Type /Page /MediaBox [0 0 612 792] /Contents 3 0 R /Parent 2 0 R >>");
    merger.kids.push_back(4);
    // The 4 is the page's object number, not its position; it comes back in /Dest [4 0 R /Fit].
    merger.bookmarks.push_back(Bookmark{u"ab", 4, {}});

    std::string expected = std::string(kHeader) +
        "1 0 obj\n<</Type /Catalog /Pages 2 0 R /Outlines 5 0 R /PageMode /UseOutlines >>\nendobj\n"
        "2 0 obj\n<</Type /Pages /Kids [4 0 R] /Count 1 >>\nendobj\n"
        "3 0 obj\n<</Length 5 >>\nstream\nBT ET\nendstream\nendobj\n"
        "4 0 obj\n<</Type /Page /MediaBox [0 0 612 792] /Contents 3 0 R /Parent 2 0 R >>\nendobj\n"
        "5 0 obj\n<</Type /Outlines /First 6 0 R /Last 6 0 R /Count 1 >>\nendobj\n"
        "6 0 obj\n<</Title <FEFF00610062> /Parent 5 0 R /Dest [4 0 R /Fit] >>\nendobj\n"
        "xref\n0 7\n"
        "0000000000 65535 f \n"
        "0000000015 00000 n \n"
        "0000000102 00000 n \n"
        "0000000158 00000 n \n"
        "0000000211 00000 n \n"
        "0000000297 00000 n \n"
        "0000000367 00000 n \n"
        "trailer\n<< /Size 7 /Root 1 0 R >>\nstartxref\n442\n%%EOF\n";
    EXPECT_EQ(BuildMergedFile(merger), expected);
}

TEST(MergedFile, OutlineLinksAndTitlesOfSeveralBookmarks) {
    PdfMerger merger;
    AddObject(merger, "<</Type /Page /Parent 2 0 R >>");
    AddObject(merger, "<</Type /Page /Parent 2 0 R >>");
    AddObject(merger, "<</Type /Page /Parent 2 0 R >>");
    for (int number : {3, 4, 5}) merger.kids.push_back(number);
    // A surrogate pair passes through as two code units, high byte first.
    merger.bookmarks = {Bookmark{u"甲", 3, {}}, Bookmark{u"", 4, {}}, Bookmark{u"\U0001F600", 5, {}}};
    std::string file = BuildMergedFile(merger);

    // The pages take 3 to 5, so the outline root is 6 and its items 7 to 9. The first item has no
    // /Prev, the last no /Next, and an empty title is the bare byte order mark.
    EXPECT_NE(file.find("1 0 obj\n<</Type /Catalog /Pages 2 0 R /Outlines 6 0 R /PageMode /UseOutlines >>"), std::string::npos);
    EXPECT_NE(file.find("2 0 obj\n<</Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>"), std::string::npos);
    EXPECT_NE(file.find("6 0 obj\n<</Type /Outlines /First 7 0 R /Last 9 0 R /Count 3 >>"), std::string::npos);
    EXPECT_NE(file.find("7 0 obj\n<</Title <FEFF7532> /Parent 6 0 R /Next 8 0 R /Dest [3 0 R /Fit] >>"), std::string::npos);
    EXPECT_NE(file.find("8 0 obj\n<</Title <FEFF> /Parent 6 0 R /Prev 7 0 R /Next 9 0 R /Dest [4 0 R /Fit] >>"), std::string::npos);
    EXPECT_NE(file.find("9 0 obj\n<</Title <FEFFD83DDE00> /Parent 6 0 R /Prev 8 0 R /Dest [5 0 R /Fit] >>"), std::string::npos);
    EXPECT_NE(file.find("xref\n0 10\n"), std::string::npos);
    EXPECT_NE(file.find("<< /Size 10 /Root 1 0 R >>"), std::string::npos);
}

// Every cross-reference row points at the first digit of its object's
// header, also across several internal buffers (one object larger than a buffer).
TEST(MergedFile, OffsetsMatchTheObjectsAcrossLargeObjects) {
    PdfMerger merger;
    // 9 * 1048576 = 9437184, the /Length written below.
    const std::string big(9u << 20, 'x');
    AddObject(merger, "<</A 1 >>");
    AddObject(merger, "<</Length 9437184 >>\nstream\n" + big + "\nendstream");
    AddObject(merger, "<</Type /Page /Parent 2 0 R >>");
    merger.kids.push_back(5);
    std::string file = BuildMergedFile(merger);

    std::size_t xref = file.rfind("xref\n0 6\n");
    ASSERT_NE(xref, std::string::npos);
    EXPECT_NE(file.find("startxref\n" + std::to_string(xref) + "\n%%EOF\n"), std::string::npos);
    // Skips the 9 bytes of the table's heading and the 20-byte row of object 0, which is free.
    std::size_t row = xref + 9 + 20;
    for (int number = 1; number <= 5; ++number, row += 20) {
        std::string line = file.substr(row, 20);
        ASSERT_EQ(line.substr(10), " 00000 n \n");
        std::size_t offset = std::stoull(line.substr(0, 10));
        // Compares the digits of the number and the 7 bytes after them, so an offset wrong by a
        // single byte fails.
        EXPECT_EQ(file.compare(offset, std::to_string(number).size() + 7, std::to_string(number) + " 0 obj\n"), 0)
            << "object " << number;
    }
    EXPECT_EQ(file.substr(file.size() - 6), "%%EOF\n");
}

TEST(MergedFile, NoBookmarksGivesNoOutline) {
    PdfMerger merger;
    AddObject(merger, "<</Type /Page /Parent 2 0 R >>");
    merger.kids.push_back(3);
    std::string file = BuildMergedFile(merger);
    // Neither /Outlines nor /PageMode appears, and no number is spent on an outline: the table
    // ends at object 3.
    EXPECT_NE(file.find("1 0 obj\n<</Type /Catalog /Pages 2 0 R >>\nendobj\n"), std::string::npos);
    EXPECT_NE(file.find("xref\n0 4\n"), std::string::npos);
}

}  // namespace
}  // namespace quillet
