/*
 * Exercises the list of files to convert: how batches of paths join it, what a scanned folder
 * contributes, and how selected rows are moved, removed or reordered. The tests that need real
 * files work in a private folder made for each test and removed afterwards, because AddPaths drops
 * paths that do not exist. The others fill a list through AppendRestored, which does not look at
 * the disk, so bare names such as A and B serve as entries. Most checks compare the whole list
 * with an expected one, so that order and membership are tested together.
 */
#include "filelist/file_list.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "filelist/path_helpers.h"
#include "platform/files.h"
#include "platform/utf.h"

namespace quillet {
namespace {

using Paths = std::vector<std::u16string>;

// Joins the paths into one readable line for failure messages.
std::string Show(const Paths& paths) {
    std::string out;
    for (const auto& p : paths) out += ToUtf8(p) + " | ";
    return out;
}

// The folder's path ends with a separator, so the tests append file names to it directly.
class FileListFolder : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakePrivateFolder(TempFolderPath(), u"quillet-list-test-");
        // A fatal failure here keeps the test body from running with an empty prefix, which would
        // turn the names into paths in the current directory.
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override { RemoveTree(folder); }

    // Creates the file (and nothing else) and returns its path.
    std::u16string Touch(const std::u16string& relative) {
        std::u16string path = folder + relative;
        // The content is never looked at by the list; the file only has to exist.
        EXPECT_TRUE(WriteNewFile(path, "x")) << ToUtf8(path);
        return path;
    }
    std::u16string folder;
};

// The open-file dialog's files join sorted by name in natural order; the
// folders they sit in play no part.
TEST_F(FileListFolder, DialogBatchIsSortedNaturallyByFileName) {
    // The subfolder takes one file of the batch, so a sort by full path would give a different
    // order from a sort by file name.
    std::u16string sub = MakePrivateFolder(folder, u"a-");
    ASSERT_FALSE(sub.empty());
    for (const char16_t* name : {u"图10.jpg", u"图2.png", u"Scan11.pdf", u"scan9.pdf", u"scan10.pdf", u"图1.jpg"})
        Touch(name);
    ASSERT_TRUE(WriteNewFile(sub + u"图3.jpg", "x"));
    FileList list;
    const AddResult result = list.AddPaths({folder + u"图10.jpg", folder + u"scan10.pdf", sub + u"图3.jpg",
                                            folder + u"Scan11.pdf", folder + u"图1.jpg", folder + u"scan9.pdf",
                                            folder + u"图2.png"},
                                           BatchOrder::ByName);
    EXPECT_EQ(result.added, 7);
    // The digits sort by value and the capital S counts as a small one, so 9, 10 and 11 follow
    // each other. 图3 lies in the subfolder and still comes between 图2 and 图10.
    const Paths expected = {folder + u"scan9.pdf", folder + u"scan10.pdf", folder + u"Scan11.pdf",
                            folder + u"图1.jpg",   folder + u"图2.png",    sub + u"图3.jpg",
                            folder + u"图10.jpg"};
    EXPECT_EQ(list.Entries(), expected) << Show(list.Entries());
}

// Dropped items and command-line arguments keep their order; each folder
// among them gives its files, in natural order, in its place.
TEST_F(FileListFolder, GivenBatchKeepsItsOrderWithFoldersInPlace) {
    std::u16string d1 = MakePrivateFolder(folder, u"d1-");
    std::u16string d2 = MakePrivateFolder(folder, u"d2-");
    ASSERT_FALSE(d1.empty());
    ASSERT_FALSE(d2.empty());
    for (const char16_t* name : {u"p10.jpg", u"p9.jpg", u"P11.pdf"}) ASSERT_TRUE(WriteNewFile(d1 + name, "x"));
    for (const char16_t* name : {u"a2.txt", u"a1.txt"}) ASSERT_TRUE(WriteNewFile(d2 + name, "x"));
    const std::u16string z = Touch(u"z.pdf"), b = Touch(u"b.pdf");
    FileList list;
    // Found counts before repeats are dropped: 1 + 2 + 1 + 3 + 1 = 8. The second z is already
    // listed, so 7 are added and z keeps its first place.
    const AddResult result = list.AddPaths({z, d2, b, d1, z}, BatchOrder::AsGiven);
    EXPECT_EQ(result.found, 8);
    EXPECT_EQ(result.added, 7);
    const Paths expected = {z, d2 + u"a1.txt", d2 + u"a2.txt", b, d1 + u"p9.jpg", d1 + u"p10.jpg", d1 + u"P11.pdf"};
    EXPECT_EQ(list.Entries(), expected) << Show(list.Entries());
}

TEST_F(FileListFolder, AddPathsDuplicatesAndMissingPaths) {
#ifdef _WIN32
    // Windows folds the case of names: A.pdf and a.pdf are one file and one
    // entry, the spelling that sorts first (the capital, by its code point).
    std::u16string A = Touch(u"A.pdf"), a = folder + u"a.pdf", missing = folder + u"missing.pdf";
    // The folder already ends with a separator, so this path has two in a row. It still opens the
    // same file, but the list compares text and takes it as another entry.
    std::u16string doubled = folder + u"/a.pdf";
    const struct {
        const char* what;
        Paths before;
        Paths batch;
        int added;
        Paths after;
    } cases[] = {
        {"case differs: the spelling sorted first kept", {}, {a, A}, 1, {A}},
        {"already listed in another case", {A}, {a}, 0, {A}},
        {"missing paths dropped", {}, {missing, a, u""}, 1, {a}},
        {"separators not normalised", {a}, {doubled}, 1, {a, doubled}},
    };
    // Each case starts from an empty list. What stands in before joins as a batch of its own,
    // which separates repeats of listed entries from repeats within one batch.
    for (const auto& c : cases) {
        FileList list;
        list.AddPaths(c.before, BatchOrder::ByName);
        EXPECT_EQ(list.AddPaths(c.batch, BatchOrder::ByName).added, c.added) << c.what;
        EXPECT_EQ(list.Entries(), c.after) << c.what << ": " << Show(list.Entries());
    }
#else
    std::u16string A = Touch(u"A.pdf"), a = Touch(u"a.pdf"), missing = folder + u"missing.pdf";
    std::u16string doubled = folder + u"/a.pdf";  // an extra separator makes another entry
    struct Case {
        const char* what;
        Paths before;  // added first, one batch
        Paths batch;
        int added;
        Paths after;
    };
    const Case cases[] = {
        {"case differs: both kept, capital first", {}, {a, A}, 2, {A, a}},
        {"exact repeat in one batch", {}, {A, a, A, a}, 2, {A, a}},
        {"already listed", {a}, {a}, 0, {a}},
        {"new entries go to the end", {a}, {A}, 1, {a, A}},
        {"missing paths dropped", {}, {missing, a, u""}, 1, {a}},
        {"separators not normalised", {a}, {doubled}, 1, {a, doubled}},
    };
    // The earlier batch is sorted and settled before the second one arrives, and the second is
    // sorted only within itself. That is why A lands after a when a was already listed, though A
    // sorts first within one batch.
    for (const Case& c : cases) {
        FileList list;
        list.AddPaths(c.before, BatchOrder::ByName);
        EXPECT_EQ(list.AddPaths(c.batch, BatchOrder::ByName).added, c.added) << c.what;
        EXPECT_EQ(list.Entries(), c.after) << c.what << ": " << Show(list.Entries());
    }
#endif
}

TEST_F(FileListFolder, SameNameInTwoFoldersKeepsFoundOrder) {
    std::u16string d1 = MakePrivateFolder(folder, u"d1-");
    std::u16string d2 = MakePrivateFolder(folder, u"d2-");
    ASSERT_FALSE(d1.empty());
    ASSERT_FALSE(d2.empty());
    ASSERT_TRUE(WriteNewFile(d1 + u"a.jpg", "x"));
    ASSERT_TRUE(WriteNewFile(d2 + u"a.jpg", "x"));
    // Both orders are tried, since a hidden tie-break on the full path would still pass one of
    // them.
    for (const Paths& batch : {Paths{d1 + u"a.jpg", d2 + u"a.jpg"}, Paths{d2 + u"a.jpg", d1 + u"a.jpg"}}) {
        FileList list;
        EXPECT_EQ(list.AddPaths(batch, BatchOrder::ByName).added, 2);
        EXPECT_EQ(list.Entries(), batch);
    }
}

TEST_F(FileListFolder, FolderContributesItsConvertibleFilesOnly) {
    Touch(u"notes.txt");
    Touch(u"B.PNG");
    Touch(u"x.zip");
    Touch(u"a.jpg");
    Touch(u"README");
    std::u16string sub = MakePrivateFolder(folder, u"sub.jpg");  // a folder that looks like an image
    ASSERT_FALSE(sub.empty());
    ASSERT_TRUE(WriteNewFile(sub + u"c.jpg", "x"));

    // Shows that a folder given without its separator gets one added when its files are named.
    std::u16string base = folder.substr(0, folder.size() - 1);  // without the trailing separator
    FileList list;
    // Counts a.jpg, B.PNG and notes.txt. The zip, the file without an extension, the subfolder and
    // the file inside it are left out, so the scan does not go down into subfolders.
    EXPECT_EQ(list.AddPaths({base}, BatchOrder::AsGiven).added, 3);
    const Paths expected = {base + u"/a.jpg", base + u"/B.PNG", base + u"/notes.txt"};
    EXPECT_EQ(list.Entries(), expected) << Show(list.Entries());

    // A single file is taken whatever its kind; the folder again adds nothing new.
    EXPECT_EQ(list.AddPaths({folder + u"x.zip", base}, BatchOrder::AsGiven).added, 1);
    EXPECT_EQ(list.Entries().back(), folder + u"x.zip");
}

// One natural order over every extension, whatever the file system lists.
TEST_F(FileListFolder, ScanFolderSortsNaturallyAcrossExtensions) {
    // The last extension decides, in any letter case: .jpg alone counts as a picture, while
    // photo.jpg.bak does not.
    for (const char16_t* name : {u"z.jpg", u"a.JPG", u"m10.pdf", u"m9.jpeg", u"K.Pdf", u"c.docx",
                                 u"c.doc", u".jpg", u"photo.jpg.bak"})
        Touch(name);
    const FolderFiles found = ScanFolder(folder);
    const Paths expected = {folder + u".jpg",    folder + u"a.JPG",   folder + u"c.doc",
                            folder + u"c.docx",  folder + u"K.Pdf",   folder + u"m9.jpeg",
                            folder + u"m10.pdf", folder + u"z.jpg"};
    EXPECT_EQ(found.files, expected) << Show(found.files);
    EXPECT_EQ(found.earlierResults, 0);
    // A folder that cannot be listed gives an empty result rather than an error.
    EXPECT_TRUE(ScanFolder(folder + u"no-such-folder").files.empty());
}

// A folder added again does not take in what an earlier job wrote there:
// results named after a source beside them, with or without a free-name
// number, and merged files. Other PDFs are inputs, and any PDF chosen on its
// own is taken.
TEST_F(FileListFolder, EarlierResultsInAFolderAreLeftOut) {
    for (const char16_t* name :
         {u"图1.jpg", u"图1.pdf", u"图1(2).pdf", u"报告.docx", u"报告(3).pdf", u"scan(2).png", u"scan(2).pdf",
          u"转换结果_合并.pdf", u"转换结果_合并(2).pdf", u"图1(0).pdf", u"图1(1000).pdf", u"other.pdf", u"图12.pdf"})
        Touch(name);
    const FolderFiles found = ScanFolder(folder);
    const Paths expected = {folder + u"other.pdf",  folder + u"scan(2).png",   folder + u"图1.jpg",
                            folder + u"图1(0).pdf", folder + u"图1(1000).pdf", folder + u"图12.pdf",
                            folder + u"报告.docx"};
    EXPECT_EQ(found.files, expected) << Show(found.files);
    // The six are 图1.pdf, 图1(2).pdf, 报告(3).pdf, scan(2).pdf and the two merged files. The numbers
    // 0 and 1000 lie outside those a free name can carry, 图12.pdf has no brackets and other.pdf
    // has no source beside it, so these four remain inputs.
    EXPECT_EQ(found.earlierResults, 6);

    FileList list;
    // The folder gives its 7 inputs, and 图1.pdf, left out of the scan, is added because it is also
    // named by itself: 8 in all. The count of earlier results still covers the folder's six.
    const AddResult added = list.AddPaths({folder, folder + u"图1.pdf"}, BatchOrder::AsGiven);
    EXPECT_EQ(added.added, 8);
    EXPECT_EQ(added.earlierResults, 6);
    EXPECT_EQ(list.Entries().back(), folder + u"图1.pdf");
}

TEST(FileList, AppendRestoredKeepsOrderAndDropsExactRepeats) {
    FileList list;
    EXPECT_TRUE(list.AppendRestored(u"/z/b.pdf"));
    EXPECT_TRUE(list.AppendRestored(u"/z/a.pdf"));
    EXPECT_FALSE(list.AppendRestored(u"/z/b.pdf"));
#ifdef _WIN32
    const bool caseFolds = true;  // paths compare as AsciiLower copies
#else
    const bool caseFolds = false;
#endif
    // Returns whether the path was added, so where case folds the capital B is refused as a repeat
    // of the first entry.
    EXPECT_EQ(list.AppendRestored(u"/z/B.pdf"), !caseFolds);
    EXPECT_TRUE(list.AppendRestored(u"/gone/x.zip"));  // no existence or kind test
    Paths expected{u"/z/b.pdf", u"/z/a.pdf", u"/z/B.pdf", u"/gone/x.zip"};
    // Index 2 is the capital B, which was never added where case folds.
    if (caseFolds) expected.erase(expected.begin() + 2);
    EXPECT_EQ(list.Entries(), expected);
    EXPECT_TRUE(SameListEntry(u"/z/a.pdf", u"/z/a.pdf"));
    EXPECT_EQ(SameListEntry(u"/z/a.pdf", u"/z/A.pdf"), caseFolds);
    EXPECT_FALSE(SameListEntry(u"É.pdf", u"é.pdf"));  // only A to Z fold
}

// Repeats are dropped on the way in, so the given paths must be distinct for row numbers to match
// their positions.
FileList ListOf(const Paths& paths) {
    FileList list;
    for (const auto& p : paths) list.AppendRestored(p);
    return list;
}

TEST(FileList, MoveSelected) {
    using D = MoveDirection;
    const Paths abcde = {u"A", u"B", u"C", u"D", u"E"};
    struct Case {
        const char* what;
        Paths start;
        D direction;
        // Row numbers in the list as it stands before the move, in any order.
        std::vector<int> selected;
        Paths after;
        // Where the selected entries end up, in ascending order, so a caller can select them
        // again.
        std::vector<int> rows;
    };
    const Case cases[] = {
        {"B,D up", abcde, D::Up, {1, 3}, {u"B", u"A", u"D", u"C", u"E"}, {0, 2}},
        {"B,D down", abcde, D::Down, {1, 3}, {u"A", u"C", u"B", u"E", u"D"}, {2, 4}},
        {"A,C up", abcde, D::Up, {0, 2}, {u"A", u"C", u"B", u"D", u"E"}, {0, 1}},
        {"D,E down", abcde, D::Down, {3, 4}, abcde, {3, 4}},
        {"B,D top", abcde, D::Top, {3, 1}, {u"B", u"D", u"A", u"C", u"E"}, {0, 1}},
        {"B,D bottom", abcde, D::Bottom, {1, 3}, {u"A", u"C", u"E", u"B", u"D"}, {3, 4}},
        {"block B,C down", abcde, D::Down, {1, 2}, {u"A", u"D", u"B", u"C", u"E"}, {2, 3}},
        {"nothing selected", abcde, D::Top, {}, abcde, {}},
        {"rows outside the list ignored", abcde, D::Top, {-1, 2, 9}, {u"C", u"A", u"B", u"D", u"E"}, {0}},
        {"empty list", {}, D::Up, {0}, {}, {}},
#ifndef _WIN32  // on Windows "a" and "A" are one entry
        {"selection follows the exact path", {u"A", u"a", u"B"}, D::Top, {1}, {u"a", u"A", u"B"}, {0}},
#endif
    };
    // A selected entry at the edge stays put and holds back a selected neighbour, as D and E do on
    // the way down. In the A,C case A is already first, while C still passes B and ends in row 1.
    // Moves to the top or bottom keep the selected entries in list order, so {3, 1} gives B before
    // D.
    for (const Case& c : cases) {
        FileList list = ListOf(c.start);
        std::vector<int> rows = list.MoveSelected(c.direction, c.selected);
        EXPECT_EQ(list.Entries(), c.after) << c.what << ": " << Show(list.Entries());
        EXPECT_EQ(rows, c.rows) << c.what;
    }
}

TEST(FileList, RemoveSelectedAndClear) {
    const Paths abcde = {u"A", u"B", u"C", u"D", u"E"};
    struct Case {
        std::vector<int> selected;
        Paths after;
    };
    // Rows refer to the list before anything is removed: {1, 3} takes out B and D, although D
    // moves to row 2 once B is gone. Repeated rows count once and rows outside the list are
    // ignored, so {0, 0, 7, -2} removes A alone.
    const Case cases[] = {
        {{1, 3}, {u"A", u"C", u"E"}},
        {{}, abcde},
        {{0, 0, 7, -2}, {u"B", u"C", u"D", u"E"}},
        {{4, 3, 2, 1, 0}, {}},
    };
    for (const Case& c : cases) {
        FileList list = ListOf(abcde);
        list.RemoveSelected(c.selected);
        EXPECT_EQ(list.Entries(), c.after) << Show(list.Entries());
    }
    FileList list = ListOf(abcde);
    // Also shows that the list reports itself empty, not just that its entries are gone.
    list.Clear();
    EXPECT_TRUE(list.Empty());
}

// 按名称排序, 按修改时间排序 and 倒序 put the whole list in order; the
// selected entries stay selected wherever they go.
TEST_F(FileListFolder, ReorderTheWholeList) {
    const std::u16string old = Touch(u"b10.pdf"), mid = Touch(u"B9.pdf"), young = Touch(u"a.pdf");
    // Sets the times whole hours apart, because files made moments apart could carry the same time
    // or depend on the order they were created in.
    const auto setTime = [](const std::u16string& path, int hoursAgo) {
        std::filesystem::last_write_time(std::filesystem::path(path),
                                         std::filesystem::file_time_type::clock::now() - std::chrono::hours(hoursAgo));
    };
    setTime(old, 3);
    setTime(mid, 2);
    setTime(young, 1);
    const std::u16string gone = folder + u"gone.pdf";  // no time to read: last
    // Starts in none of the orders tested, with b10.pdf in row 2.
    const Paths start = {young, gone, old, mid};
    struct Case {
        ListOrder order;
        Paths after;
        std::vector<int> rows;  // where entry 2 (b10.pdf), selected, ends up
    };
    // By name B9 comes before b10, and by time the oldest comes first. Reversing only turns the
    // present order round and reads no times, so the missing file lands in row 2 there instead of
    // last.
    const Case cases[] = {
        {ListOrder::ByName, {young, mid, old, gone}, {2}},
        {ListOrder::ByModified, {old, mid, young, gone}, {0}},
        {ListOrder::Reversed, {mid, old, gone, young}, {1}},
    };
    for (const Case& c : cases) {
        FileList list = ListOf(start);
        // Row 9 does not exist and is ignored, so one row comes back for the two passed in.
        EXPECT_EQ(list.Reorder(c.order, {2, 9}), c.rows);
        EXPECT_EQ(list.Entries(), c.after) << Show(list.Entries());
    }
}

}  // namespace
}  // namespace quillet
