/*
 * Checks the string rules for taking paths apart, joining and lowering them, telling a file's kind
 * from its extension, and cutting formatted text and long names to their limits. These tests work
 * on literal paths that need not exist. Only the test of unique names creates files, because its
 * answer depends on which names are taken.
 */
#include "filelist/path_helpers.h"

#include <gtest/gtest.h>

#include "filelist/file_kind.h"
#include "platform/files.h"

namespace quillet {
namespace {

TEST(PathHelpers, NameExtensionStemParent) {
    struct Case {
        std::u16string path, fileName, extension, stem, parent;
    };
    // Both slashes separate on either platform, and the parent keeps its separator or is "./" when
    // there is none. The extension is lowered and starts at the last dot, so a.tar.gz gives ".gz"
    // and "a.tar". A name whose only dot comes first, like .profile, is its own stem and
    // extension; a final dot gives no extension.
    const Case cases[] = {
        {u"C:/u/IMG_01.JPG", u"IMG_01.JPG", u".jpg", u"IMG_01", u"C:/u/"},
        {u"C:\\u\\a.tar.gz", u"a.tar.gz", u".gz", u"a.tar", u"C:\\u\\"},
        {u"C:/u/.profile", u".profile", u".profile", u".profile", u"C:/u/"},
        {u"/home/x.y/README", u"README", u"", u"README", u"/home/x.y/"},
        {u"name.", u"name.", u"", u"name", u"./"},
        {u"folder/", u"", u"", u"", u"folder/"},
        {u"a.pdf", u"a.pdf", u".pdf", u"a", u"./"},
        {u"", u"", u"", u"", u"./"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathFileName(c.path), c.fileName) << std::string(c.path.begin(), c.path.end());
        EXPECT_EQ(PathExtension(c.path), c.extension);
        EXPECT_EQ(PathStem(c.path), c.stem);
        EXPECT_EQ(PathParent(c.path), c.parent);
    }
}

TEST(PathHelpers, JoinAndAsciiLower) {
    // An empty folder adds no separator, which would turn a relative name into one at the root.
    EXPECT_EQ(PathJoin(u"", u"x.pdf"), u"x.pdf");
    EXPECT_EQ(PathJoin(u"C:/out/", u"x.pdf"), u"C:/out/x.pdf");
    EXPECT_EQ(PathJoin(u"C:\\out\\", u"x.pdf"), u"C:\\out\\x.pdf");
    EXPECT_EQ(PathJoin(u"/out", u"x.pdf"), u"/out/x.pdf");
    EXPECT_EQ(AsciiLower(u"É.JPG"), u"É.jpg");  // only A to Z fold
    EXPECT_NE(AsciiLower(u"É.JPG"), AsciiLower(u"é.jpg"));
    EXPECT_EQ(PathExtension(u"É.JPG"), PathExtension(u"é.jpg"));
}

TEST(FileKinds, ByExtension) {
    struct Case {
        std::u16string path;
        FileKind kind;
    };
    // Only the last extension of the file name counts: a dot in a folder's name is ignored, and
    // report.pdf.docx is a Word file. Plain text and RTF are also Word's.
    const Case cases[] = {
        {u"IMG_01.JPG", FileKind::Image}, {u"Notes.TXT", FileKind::Word},
        {u"letter.rtf", FileKind::Word},  {u"deck.PPTX", FileKind::PowerPoint},
        {u"scan.Pdf", FileKind::Pdf},     {u"archive.zip", FileKind::Unsupported},
        {u"README", FileKind::Unsupported}, {u"name.", FileKind::Unsupported},
        {u"dir.pdf/file", FileKind::Unsupported}, {u"report.pdf.docx", FileKind::Word},
    };
    for (const Case& c : cases) EXPECT_EQ(FileKindOf(c.path), c.kind);
}

TEST(FormatTextTest, CutsAt1023) {
    std::u16string big(5000, u'x');
    EXPECT_EQ(FormatText(u"%s", {big}).size(), 1023u);
}

TEST(UniquePathTest, NumbersFreeNames) {
    std::u16string folder = MakePrivateFolder(TempFolderPath(), u"quillet-unique-");
    ASSERT_FALSE(folder.empty());
    // A free name is returned as it is; numbering starts at 2 once it is taken.
    EXPECT_EQ(UniquePath(folder + u"a.pdf"), folder + u"a.pdf");
    ASSERT_TRUE(WriteNewFile(folder + u"a.pdf", "x"));
    ASSERT_TRUE(WriteNewFile(folder + u"a(2).pdf", "x"));
    EXPECT_EQ(UniquePath(folder + u"a.pdf"), folder + u"a(3).pdf");
    ASSERT_TRUE(WriteNewFile(folder + u"Report.PDF", "x"));
    // The numbered name gets its extension in lower case.
    EXPECT_EQ(UniquePath(folder + u"Report.PDF"), folder + u"Report(2).pdf");
    RemoveTree(folder);
}

// The limit counts what the file system counts: bytes of UTF-8 on Linux,
// UTF-16 code units on Windows.
TEST(FreeNameCandidate, ShortensTheStemToTheFileSystemsLimit) {
    const std::u16string stem(100, u'报');
    const std::u16string name = PathFileName(FreeNameCandidate(u"d/" + stem + u".pdf", 2, 255));
    EXPECT_LE(FileNameLength(name), 255u);
    // Keeps size() - 7 from wrapping below zero in the next line.
    ASSERT_GE(name.size(), 7u);
    EXPECT_EQ(name.substr(name.size() - 7), u"(2).pdf");
#ifdef _WIN32
    EXPECT_EQ(name.size(), 107u);  // the whole stem fits
#else
    // "(2).pdf" takes 7 of the 255 bytes. The 248 left hold 82 whole characters of three bytes,
    // 246 in all, so no character is split.
    EXPECT_EQ(name.size(), 82u + 7u);  // three bytes a character
#endif
}

}  // namespace
}  // namespace quillet
