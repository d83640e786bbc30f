#include "filelist/file_list.h"

#include <gtest/gtest.h>

#include "filelist/path_helpers.h"
#include "platform/files.h"
#include "platform/utf.h"

namespace quillet {
namespace {

using Paths = std::vector<std::u16string>;

std::string Show(const Paths& paths) {
    std::string out;
    for (const auto& p : paths) out += ToUtf8(p) + " | ";
    return out;
}

class FileListFolder : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakePrivateFolder(TempFolderPath(), u"quillet-list-test-");
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override { RemoveTree(folder); }

    // Creates the file (and nothing else) and returns its path.
    std::u16string Touch(const std::u16string& relative) {
        std::u16string path = folder + relative;
        EXPECT_TRUE(WriteNewFile(path, "x")) << ToUtf8(path);
        return path;
    }
    std::u16string folder;
};

TEST_F(FileListFolder, AddPathsSortsByLoweredNameAsCodeUnits) {
    Touch(u"b.jpg");
    Touch(u"A.png");
    Touch(u"c.PDF");
    Touch(u"Ab.txt");
    Touch(u"ab.txt.pdf");
    Touch(u"\U0001F600.jpg");  // a surrogate pair: D83D DE00
    Touch(u"\uFF01.jpg");      // one unit above the surrogates
    FileList list;
    int added = list.AddPaths({folder + u"\uFF01.jpg", folder + u"b.jpg", folder + u"ab.txt.pdf",
                               folder + u"A.png", folder + u"\U0001F600.jpg", folder + u"c.PDF",
                               folder + u"Ab.txt"});
    EXPECT_EQ(added, 7);
    const Paths expected = {folder + u"A.png",        folder + u"Ab.txt",
                            folder + u"ab.txt.pdf",   folder + u"b.jpg",
                            folder + u"c.PDF",        folder + u"\U0001F600.jpg",
                            folder + u"\uFF01.jpg"};
    EXPECT_EQ(list.Entries(), expected) << Show(list.Entries());
}

TEST_F(FileListFolder, AddPathsDuplicatesAndMissingPaths) {
#ifdef _WIN32
    // Windows folds the case of names: A.pdf and a.pdf are one file and one
    // entry, whichever spelling came first.
    std::u16string A = Touch(u"A.pdf"), a = folder + u"a.pdf", missing = folder + u"missing.pdf";
    std::u16string doubled = folder + u"/a.pdf";
    const struct {
        const char* what;
        Paths before;
        Paths batch;
        int added;
        Paths after;
    } cases[] = {
        {"case differs: the first spelling kept", {}, {a, A}, 1, {a}},
        {"already listed in another case", {A}, {a}, 0, {A}},
        {"missing paths dropped", {}, {missing, a, u""}, 1, {a}},
        {"separators not normalised", {a}, {doubled}, 1, {a, doubled}},
    };
    for (const auto& c : cases) {
        FileList list;
        list.AddPaths(c.before);
        EXPECT_EQ(list.AddPaths(c.batch), c.added) << c.what;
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
        {"case differs: both kept, batch order", {}, {a, A}, 2, {a, A}},
        {"exact repeat in one batch", {}, {A, a, A, a}, 2, {A, a}},
        {"already listed", {a}, {a}, 0, {a}},
        {"new entries go to the end", {a}, {A}, 1, {a, A}},
        {"missing paths dropped", {}, {missing, a, u""}, 1, {a}},
        {"separators not normalised", {a}, {doubled}, 1, {a, doubled}},
    };
    for (const Case& c : cases) {
        FileList list;
        list.AddPaths(c.before);
        EXPECT_EQ(list.AddPaths(c.batch), c.added) << c.what;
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
    for (const Paths& batch : {Paths{d1 + u"a.jpg", d2 + u"a.jpg"}, Paths{d2 + u"a.jpg", d1 + u"a.jpg"}}) {
        FileList list;
        EXPECT_EQ(list.AddPaths(batch), 2);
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

    std::u16string base = folder.substr(0, folder.size() - 1);  // without the trailing separator
    FileList list;
    EXPECT_EQ(list.AddPaths({base}), 3);
    const Paths expected = {base + u"/a.jpg", base + u"/B.PNG", base + u"/notes.txt"};
    EXPECT_EQ(list.Entries(), expected) << Show(list.Entries());

    // A single file is taken whatever its kind; the folder again adds nothing new.
    EXPECT_EQ(list.AddPaths({folder + u"x.zip", base}), 1);
    EXPECT_EQ(list.Entries().back(), folder + u"x.zip");
}

TEST_F(FileListFolder, ScanFolderGroupsByExtensionTableThenNames) {
    for (const char16_t* name : {u"z.jpg", u"a.JPG", u"m.pdf", u"b.jpeg", u"K.Pdf", u"c.docx",
                                 u"c.doc", u".jpg", u"photo.jpg.bak"})
        Touch(name);
    Paths batch = {u"kept"};
    ScanFolder(folder, batch);
    const Paths expected = {u"kept",           folder + u".jpg",   folder + u"a.JPG",
                            folder + u"z.jpg", folder + u"b.jpeg", folder + u"c.doc",
                            folder + u"c.docx", folder + u"K.Pdf",  folder + u"m.pdf"};
    EXPECT_EQ(batch, expected) << Show(batch);

    Paths none;
    ScanFolder(folder + u"no-such-folder", none);
    EXPECT_TRUE(none.empty());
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
    EXPECT_EQ(list.AppendRestored(u"/z/B.pdf"), !caseFolds);
    EXPECT_TRUE(list.AppendRestored(u"/gone/x.zip"));  // no existence or kind test
    Paths expected{u"/z/b.pdf", u"/z/a.pdf", u"/z/B.pdf", u"/gone/x.zip"};
    if (caseFolds) expected.erase(expected.begin() + 2);
    EXPECT_EQ(list.Entries(), expected);
    EXPECT_TRUE(SameListEntry(u"/z/a.pdf", u"/z/a.pdf"));
    EXPECT_EQ(SameListEntry(u"/z/a.pdf", u"/z/A.pdf"), caseFolds);
    EXPECT_FALSE(SameListEntry(u"É.pdf", u"é.pdf"));  // only A to Z fold
}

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
        std::vector<int> selected;
        Paths after;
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
    list.Clear();
    EXPECT_TRUE(list.Empty());
}

}  // namespace
}  // namespace quillet
