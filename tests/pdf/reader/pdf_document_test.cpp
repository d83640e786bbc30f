/*
 * Builds small PDF files in memory and checks what PdfDocument makes of them: how it opens them,
 * which entries and trailer it keeps, and what it returns for each object. A PdfFile records the
 * offset of each object as it is added, so objects come first and the table, which needs those
 * offsets, comes last. OpenBytes then follows startxref to the table and its Prev chain, or falls
 * back to scanning for objects, which OpenOutcome reports with the prefix "重建: " and the reason.
 * Objects are resolved on request and cached in the document. PdfDocumentInternals lets a few
 * tests set the bytes directly or look at entries and the cache. Error texts are compared
 * literally, so rewording a message in the reader breaks these tests.
 */
#include "pdf/reader/pdf_document.h"

#include <gtest/gtest.h>

#include <string>

#include "pdf_fixture.h"
#include "platform/files.h"

namespace quillet {
namespace {

using test::OpenOutcome;
using test::PdfFile;

// Catalog, page tree and one page: the smallest file that opens.
PdfFile ThreeObjects() {
    // No cross-reference table yet: each test adds its own, and until then file.bytes.size() is
    // the offset at which that table will start.
    PdfFile file;
    file.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    file.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    file.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    return file;
}

// Returns the error text rather than the result of OpenBytes; the document is the caller's, so
// that its state after a refusal can be checked too.
std::string Opened(const std::string& bytes, PdfDocument& doc) {
    doc.OpenBytes(bytes);
    return ToUtf8(doc.Error());
}

TEST(PdfDocumentTest, OpenReportsEachFileProblem) {
    // Open works on paths, so this test needs real files; the others pass bytes to OpenBytes or
    // set them directly.
    std::u16string folder = MakePrivateFolder(TempFolderPath(), u"reader-test-");
    ASSERT_FALSE(folder.empty());
    std::u16string empty = folder + u"empty.pdf";
    ASSERT_TRUE(WriteNewFile(empty, ""));
    std::u16string good = folder + u"good.pdf";
    PdfFile file = ThreeObjects();
    file.ClassicXref("/Root 1 0 R");
    ASSERT_TRUE(WriteNewFile(good, file.bytes));

    struct Case {
        std::u16string path;
        bool ok;
        std::u16string error;
    };
    // A missing file carries the system's reason inside the message, while a folder and an empty
    // file are told apart by messages of their own. The empty file fails on its size, before its
    // header matters.
    const Case cases[] = {
        {folder + u"missing.pdf", false, u"无法打开文件（无法读取文件：文件不存在）"},
        {folder, false, u"无法打开文件（不是普通文件）"},
        {empty, false, u"文件大小无效"},
        {good, true, u""},
    };
    for (const Case& c : cases) {
        PdfDocument doc;
        EXPECT_EQ(doc.Open(c.path), c.ok);
        EXPECT_EQ(doc.Error(), c.error);
    }
    PdfDocument doc;
    ASSERT_TRUE(doc.Open(good));
    // The bytes are kept exactly as they are on disk; offsets in the table would miss their
    // objects otherwise.
    EXPECT_EQ(doc.Bytes(), file.bytes);
    RemoveTree(folder);
}

TEST(PdfDocumentTest, HeaderAndStartxrefChecks) {
    PdfFile file = ThreeObjects();
    const std::uint64_t xrefAt = file.bytes.size();
    file.ClassicXref("/Root 1 0 R");
    const std::string good = file.bytes;
    // Everything up to the closing startxref, table and trailer included, so that a case can
    // supply its own ending while the table stays valid.
    const std::string prefix = good.substr(0, good.rfind("startxref"));
    const std::string off = std::to_string(xrefAt);

    // "重建: ..." : the startxref check failed, and the objects were found by scanning.
    struct Case {
        std::string name;
        std::string bytes;
        std::string outcome;
    };
    // The header needs eight bytes, and "%PDF-" must end within the first 1024: 1019 spaces plus
    // its 5 characters just fit, 1020 do not. The last startxref that has a number after it
    // decides. One followed by "xx" or by nothing is passed over for an earlier one, but 99999999
    // is a number, so it fails the check instead of giving way to the good offset before it. A
    // failed check still opens the file when scanning finds objects; a bad header does not.
    const Case cases[] = {
        {"exactly the header", "%PDF-1.4", "找不到 startxref"},
        {"seven bytes", "%PDF-1.", "不是PDF文件"},
        {"byte order mark", "\xEF\xBB\xBF" + good, ""},
        {"header after 1019 bytes", std::string(1019, ' ') + good, ""},
        {"header after 1020 bytes", std::string(1020, ' ') + good, "不是PDF文件"},
        {"lower case", "%pdf-1.4\n" + good.substr(9), "不是PDF文件"},
        {"empty bytes", "", "不是PDF文件"},
        {"good", good, ""},
        {"keyword without number", prefix + "startxref\n%%EOF\n", "重建: 找不到 startxref"},
        {"later keyword without number uses the earlier",
         prefix + "startxref\n" + off + "\n%%EOF\nstartxref\nxx\n", ""},
        {"later offset beyond the end fails", prefix + "startxref\n" + off + "\nstartxref 99999999\n",
         "重建: 找不到 startxref"},
        {"negative offset", prefix + "startxref -5\n", "重建: 找不到 startxref"},
        {"comment before the number", prefix + "startxref % c\n" + off + "\n", ""},
        {"keyword at the very end", prefix + "startxref " + off + "\nstartxref", ""},
        {"offset at a non-xref", prefix + "startxref 0\n", "重建: xref 解析失败"},
        {"junk after %%EOF", good + std::string(3000, '\x1A') + "trailing junk\n", ""},
    };
    for (const Case& c : cases) {
        PdfDocument doc;
        EXPECT_EQ(OpenOutcome(doc, c.bytes), c.outcome) << c.name;
        // An empty outcome means the table was read, the prefix means the objects were scanned
        // for; both must lead to the same three objects and the same page. A refused file must
        // leave no entries behind.
        const bool opened = c.outcome.empty() || c.outcome.starts_with("重建");
        EXPECT_EQ(doc.Xref().size(), opened ? 3u : 0u) << c.name;
        if (opened) {
            EXPECT_EQ(doc.CollectPageObjects(), std::vector<std::int32_t>{3}) << c.name;
        }
    }
}

TEST(PdfDocumentTest, OffsetsCountFromTheHeaderOrTheFileStart) {
    // Junk before "%PDF-": offsets as written when they hit, else shifted.
    PdfFile file = ThreeObjects();
    file.ClassicXref("/Root 1 0 R");
    const std::string junk = "Content-Type: application/pdf\r\n\r\n";
    const std::string shifted = junk + file.bytes;  // offsets counted from the header
    std::string absolute = junk + file.bytes;       // offsets counted from the start of the file
    // Searched for with its subsection line, since a plain "xref" also occurs inside "startxref".
    const std::size_t table = absolute.find("xref\n0 4\n");
    std::string rows;
    for (int n = 1; n <= 3; ++n) {
        char row[32];
        // The fixture's offsets count from the header, so the length of the junk is added. Each
        // row comes to 20 bytes (10 digits, space, 5 digits, space, letter, space, line feed), the
        // same as the row it replaces.
        std::snprintf(row, sizeof row, "%010llu 00000 n \n",
                      static_cast<unsigned long long>(file.offsets[n] + junk.size()));
        rows += row;
    }
    // Skips the 9 bytes of "xref\n0 4\n" and the 20-byte free row of object 0, then overwrites the
    // 60 bytes of rows 1 to 3. The size stays the same, so nothing after the table moves.
    absolute.replace(table + 9 + 20, rows.size(), rows);
    // The 10 skips "startxref\n". The new number may have more digits than the old one, so the
    // length to replace is taken from the old number; the growth does no harm, as it comes after
    // the table.
    absolute.replace(absolute.rfind("startxref\n") + 10, std::to_string(table - junk.size()).size(),
                     std::to_string(table));
    for (const std::string& bytes : {shifted, absolute}) {
        PdfDocument doc;
        ASSERT_EQ(OpenOutcome(doc, bytes), "");
        // The header's position is reported the same way for both files, even where the offsets
        // needed no shift.
        EXPECT_EQ(doc.HeaderOffset(), junk.size());
        EXPECT_EQ(FindEntry(doc.ResolveObject(1), "Type")->text, "Catalog");
        EXPECT_EQ(FindEntry(doc.ResolveObject(3), "Type")->text, "Page");
    }
}

// Rows are not assumed to be 20 bytes long: numbers and letters may be parted by tabs, comments,
// single spaces or any line end, so the reader cannot compute a row's position from its index.
TEST(PdfDocumentTest, ClassicTablesReadByTokensNotLayout) {
    PdfFile file = ThreeObjects();
    const std::string body = file.bytes;
    auto at = [&](int n) { return std::to_string(file.offsets[n]); };
    struct Case {
        std::string name;
        std::string table;
    };
    const Case cases[] = {
        {"single spaces", "xref 0 4 0 65535 f " + at(1) + " 0 n " + at(2) + " 0 n " + at(3) + " 0 n trailer"},
        {"extra white space and comments",
         "xref\r\n0   4 %c\n\n0000000000 65535 f\r\n" + at(1) + "\t0\tn\n\n" + at(2) + "  00000  n\r" + at(3) +
             " 0 n\ntrailer"},
        {"two subsections", "xref\n0 1\n0 65535 f \n1 3\n" + at(1) + " 0 n\n" + at(2) + " 0 n\n" + at(3) + " 0 n\ntrailer"},
    };
    for (const Case& c : cases) {
        // Each table text ends with the word "trailer", and the dictionary is added here. The
        // table begins right after the objects, so body.size() is its offset.
        std::string bytes = body + c.table + "\n<< /Root 1 0 R /Size 4 >>\nstartxref\n" +
                            std::to_string(body.size()) + "\n%%EOF\n";
        PdfDocument doc;
        ASSERT_TRUE(doc.OpenBytes(bytes)) << c.name << ToUtf8(doc.Error());
        // Three and not four, because the free row of object 0 makes no entry.
        ASSERT_EQ(doc.Xref().size(), 3u) << c.name;
        EXPECT_EQ(PdfDocumentInternals::Xref(doc)[3].offset, static_cast<std::int64_t>(file.offsets[3])) << c.name;
        EXPECT_EQ(doc.FindCatalog(), 1) << c.name;
        EXPECT_EQ(doc.CollectPageObjects(), std::vector<std::int32_t>{3}) << c.name;
    }
    // One fault anywhere in the table or trailer gives up the whole table, even where some rows
    // were readable; the objects are then found by scanning.
    const std::string broken[] = {
        "xref\n0 2\n0 65535 f\n",                       // a row is missing before the end
        "xref\n0 1\n0 65535",                           // no type letter
        "xref\n0 1\n0 65535 f\ntrailer\n[/Not /Dict]",  // trailer is not a dictionary
        "xref\nzero 1\n",
    };
    for (const std::string& table : broken) {
        PdfDocument doc;
        EXPECT_EQ(OpenOutcome(doc, body + table + "\nstartxref\n" + std::to_string(body.size()) + "\n"),
                  "重建: xref 解析失败")
            << table;
    }
}

// A chain of `sections` incremental sections; each newer one redefines
// object 4 and points to the older one with Prev. `selfLoop` makes the
// newest section point to itself instead.
std::string Chain(int sections, bool selfLoop = false) {
    PdfFile file = ThreeObjects();
    // -1 stands for "no older section", so the oldest trailer gets no Prev. At least one section
    // is needed, since this value ends up as the startxref offset.
    std::int64_t previous = -1;
    for (int s = 0; s < sections; ++s) {
        std::uint64_t object = file.bytes.size();
        // Written by hand instead of with file.Object; the offset saved just before goes into this
        // section's own row for object 4.
        file.bytes += "4 0 obj (rev" + std::to_string(s) + ") endobj\n";
        std::uint64_t table = file.bytes.size();
        file.bytes += "xref\n0 1\n0 65535 f \n1 3\n";
        for (int n = 1; n <= 3; ++n) file.bytes += std::to_string(file.offsets[n]) + " 00000 n \n";
        // Rev numbers the trailers, so a test can tell which section's trailer the document kept.
        file.bytes += "4 1\n" + std::to_string(object) + " 00000 n \ntrailer\n<< /Size 5 /Root 1 0 R /Rev " +
                      std::to_string(s);
        // Only the newest section loops. With five sections the four older ones are then out of
        // reach, but the newest lists all the objects itself.
        std::int64_t prev = selfLoop && s == sections - 1 ? static_cast<std::int64_t>(table) : previous;
        if (prev >= 0) file.bytes += " /Prev " + std::to_string(prev);
        file.bytes += " >>\n";
        previous = static_cast<std::int64_t>(table);
    }
    // A single startxref closes the file and names the newest section, from which the chain runs
    // backwards.
    file.StartXref(static_cast<std::uint64_t>(previous));
    return file.bytes;
}

TEST(PdfDocumentTest, PrevChainsOfAnyLengthAndLoopsRead) {
    struct Case {
        int sections;
        bool selfLoop;
        std::string outcome;
    };
    // Files edited many times have hundreds of sections; one that points
    // back at itself ends the chain there.
    const Case cases[] = {{1, false, ""}, {22, false, ""}, {300, false, ""}, {1, true, ""}, {5, true, ""},
                          {kMaxXrefSections + 1, false, "重建: xref 解析失败"}};
    for (const Case& c : cases) {
        PdfDocument doc;
        EXPECT_EQ(OpenOutcome(doc, Chain(c.sections, c.selfLoop)), c.outcome) << c.sections;
        // The newest section's entry and trailer win; older trailers are not merged.
        EXPECT_EQ(doc.ResolveObject(4).text, "rev" + std::to_string(c.sections - 1)) << c.sections;
        EXPECT_EQ(FindEntry(doc.Trailer(), "Rev")->number, c.sections - 1) << c.sections;
        // Size, Root and Rev make three entries. Prev is the fourth, and is missing only when a
        // single section does not point to itself.
        EXPECT_EQ(doc.Trailer().entries.size(), c.sections > 1 || c.selfLoop ? 4u : 3u) << c.sections;
    }
}

TEST(PdfDocumentTest, FreeRowsDoNotHideOlderEntriesAndTheFirstRowWins) {
    PdfFile file = ThreeObjects();
    // Object 3 now has two definitions, and the old table names the later one.
    const std::uint64_t secondThree = file.Object(3, "(second)");
    const std::uint64_t oldTable = file.bytes.size();
    // Lists object 3 twice: first at its second definition, then at offset 0, where no object
    // begins. Reading "second" below shows that the first row wins within an older section too.
    file.bytes += "xref\n0 4\n0 65535 f \n" + std::to_string(file.offsets[1]) + " 0 n \n" +
                  std::to_string(file.offsets[2]) + " 0 n \n" + std::to_string(secondThree) + " 0 n \n" +
                  "3 1\n0 0 n \ntrailer << /Size 4 /Root 1 0 R /Old true >>\n";
    const std::uint64_t newTable = file.bytes.size();
    // The newer section frees object 2 and lists object 1 twice (first at 2's offset).
    file.bytes += "xref\n1 2\n" + std::to_string(file.offsets[2]) + " 0 n \n0 1 f \n1 1\n" +
                  std::to_string(file.offsets[1]) +
                  " 0 n \ntrailer << /Size 4 /Prev " + std::to_string(oldTable) + " >>\n";
    file.StartXref(newTable);
    PdfDocument doc;
    ASSERT_TRUE(doc.OpenBytes(file.bytes)) << ToUtf8(doc.Error());
    EXPECT_EQ(PdfDocumentInternals::Xref(doc)[1].offset, static_cast<std::int64_t>(file.offsets[2]));  // first row of the newest section
    // Object 1 resolves to whatever lies at its listed offset, here the page tree, although the
    // header there says object 2. The entry decides, not the number in the object header.
    EXPECT_EQ(FindEntry(doc.ResolveObject(1), "Type")->text, "Pages");
    // The newer section marks object 2 as free, but a free row makes no entry, so the older
    // section's row still fills the gap.
    EXPECT_EQ(FindEntry(doc.ResolveObject(2), "Type")->text, "Pages");
    EXPECT_EQ(doc.ResolveObject(3).text, "second");
    EXPECT_EQ(FindEntry(doc.Trailer(), "Root"), nullptr);  // the older trailer is not merged in
}

TEST(PdfDocumentTest, EncryptedFilesAreRefused) {
    // The key alone is enough for a refusal: null and a reference to an object that does not exist
    // count the same as a real dictionary. There is no fallback to scanning here, and no entries
    // remain.
    for (std::string value : {"null", "5 0 R", "<< /Filter /Standard >>"}) {
        PdfFile file = ThreeObjects();
        file.ClassicXref("/Root 1 0 R /Encrypt " + value);
        PdfDocument doc;
        EXPECT_EQ(Opened(file.bytes, doc), "加密PDF不支持") << value;
        EXPECT_TRUE(doc.Xref().empty());
    }
    PdfFile file = ThreeObjects();
    // Keys are case-sensitive, so /encrypt is just an unknown entry.
    file.ClassicXref("/Root 1 0 R /encrypt true");
    PdfDocument doc;
    EXPECT_TRUE(doc.OpenBytes(file.bytes));
}

TEST(PdfDocumentTest, StreamLengths) {
    struct Case {
        std::string name;
        // Empty means that the file has no object 5.
        std::string object5;  // what object 5 holds
        std::string dict;
        std::string data;      // bytes between the keyword line and "endstream"
        std::string expected;  // streamData
        std::string keyword = "stream\r\n";
    };
    // The declared length stands when only white space lies between its end and "endstream" or
    // "endobj". So 15 keeps "x endstream yz\n" whole, with the keyword inside and the line feed at
    // the end. Otherwise the data run up to "endstream" and lose the line ends before it:
    // "ab\r\n\r\n" gives "ab". The same fallback serves a length that is missing, negative, not a
    // number, unreadable or a reference to its own stream.
    const Case cases[] = {
        {"direct length", "", "/Length 3", "abc\n", "abc"},
        {"white space before endstream", "", "/Length 3", "abc \r\n\t", "abc"},
        {"endobj where endstream is missing", "", "/Length 3", "abc\nendobj\n", "abc"},
        {"data holding the keyword", "", "/Length 15", "x endstream yz\n\n", "x endstream yz\n"},
        {"length past the end of the file", "", "/Length 10000", "abc\r\n", "abc"},
        {"negative length", "", "/Length -1", "abc\n", "abc"},
        {"no length", "", "", "ab\r\n\r\n", "ab"},
        {"length not a number", "", "/Length /Three", "abc\r", "abc"},
        {"indirect length", "4", "/Length 5 0 R", "abcd\n", "abcd"},
        {"indirect length not a number", "(4)", "/Length 5 0 R", "abcdef\n", "abcdef"},
        {"indirect length unreadable", ">>", "/Length 5 0 R", "abcdef\n", "abcdef"},
        {"indirect length refers to itself", "", "/Length 4 0 R", "xyz\n", "xyz"},
        {"zero length of an empty stream", "", "/Length 0", "\n", ""},
        // A wrong length (content streams and images carry them) gives way to
        // the data up to "endstream".
        {"length too short", "", "/Length 3", "abcdef\n", "abcdef"},
        {"zero length with data", "", "/Length 0", "abc\n", "abc"},
        {"length past endstream", "", "/Length 30", "abc\n", "abc"},
        {"indirect length too short", "2", "/Length 5 0 R", "abcdef\n", "abcdef"},
        // Spaces or tabs after the keyword, before its line end, are no data.
        {"spaces after the keyword", "", "/Length 3", "abc\n", "abc", "stream  \r\n"},
        {"a tab after the keyword", "", "/Length 3", "abc\n", "abc", "stream\t\n"},
        {"spaces without a line end are data", "", "/Length 5", "abc\n", "  abc", "stream  "},
    };
    for (const Case& c : cases) {
        PdfFile file = ThreeObjects();
        file.Object(4, "<< " + c.dict + " >>\n" + c.keyword + c.data + "endstream");
        if (!c.object5.empty()) file.Object(5, c.object5);
        file.ClassicXref("/Root 1 0 R");
        PdfDocument doc;
        ASSERT_TRUE(doc.OpenBytes(file.bytes)) << c.name;
        PdfObject stream = doc.ResolveObject(4);
        ASSERT_EQ(stream.kind, PdfObjectKind::Stream) << c.name;
        EXPECT_EQ(stream.streamData, c.expected) << c.name;
        // A wrong length corrects the data only; the Length entry stays in the dictionary, so
        // streamData.size() is the size to rely on.
        EXPECT_TRUE(FindEntry(stream, "Length") || c.dict.empty()) << c.name;
    }
}

TEST(PdfDocumentTest, ReadObjectAtForms) {
    struct Case {
        std::string text;
        bool ok;
        PdfObjectKind kind;
    };
    // The header must be exactly two numbers and "obj". Without "endstream" a stream is still
    // accepted if its length ends right at the end of the bytes; with neither there is nothing to
    // bound the data. After an array the word "stream" is left alone, since only a dictionary can
    // begin a stream.
    const Case cases[] = {
        {"7 0 obj 42 endobj", true, PdfObjectKind::Number},
        {"7 0 obj<</A 1>>endobj", true, PdfObjectKind::Dictionary},
        {"7 0 obj << /A 1 >> stream\nabc", false, PdfObjectKind::Null},  // no endstream, no length
        {"7 0 obj << /Length 2 >> stream\nab", true, PdfObjectKind::Stream},
        {"7 0 obj << /Length 2 >> stream\rab", true, PdfObjectKind::Stream},
        {"7 0 obj [1 2] stream\nab", true, PdfObjectKind::Array},
        {"7 0 objx 5", false, PdfObjectKind::Null},  // "objx": the value x does not parse
        {"7 0 ob 5", false, PdfObjectKind::Null},
        {"7 obj 5", false, PdfObjectKind::Null},
        {"9 9 9 obj", false, PdfObjectKind::Null},
    };
    for (const Case& c : cases) {
        PdfDocument doc;
        // Sets the bytes without opening them, so these fragments need neither a PDF header nor a
        // table.
        PdfDocumentInternals::SetBytes(doc, c.text);
        PdfObject object;
        EXPECT_EQ(doc.ReadObjectAt(0, object), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(object.kind, c.kind) << c.text;
        }
    }
    PdfDocument doc;
    // A carriage return and line feed after the keyword count as one line end; were only the first
    // skipped, the data would begin with the line feed.
    PdfDocumentInternals::SetBytes(doc, "7 0 obj << /Length 2 >> stream\r\nab");
    PdfObject object;
    ASSERT_TRUE(doc.ReadObjectAt(0, object));
    EXPECT_EQ(object.streamData, "ab");
    // Offsets come from the file and may be anything: a negative one and one exactly at the end
    // are refused, not read.
    EXPECT_FALSE(doc.ReadObjectAt(-1, object));
    EXPECT_FALSE(doc.ReadObjectAt(static_cast<std::int64_t>(doc.Bytes().size()), object));
}

TEST(PdfDocumentTest, ResolutionIsCachedIncludingFailures) {
    PdfFile file = ThreeObjects();
    file.Object(4, "<< /Broken ] >>");
    file.ClassicXref("/Root 1 0 R");
    PdfDocument doc;
    ASSERT_TRUE(doc.OpenBytes(file.bytes));
    // Opening resolves nothing into the cache; objects enter it when they are first asked for.
    EXPECT_TRUE(PdfDocumentInternals::CachedCount(doc) == 0);
    // Three ways to fail: 4 is listed but does not parse, 99 has no entry, and -1 can be no object
    // number. Each leaves a cached null, so a broken object is not parsed again at each use.
    for (std::int32_t number : {4, 99, -1}) {
        EXPECT_EQ(doc.ResolveObject(number).kind, PdfObjectKind::Null);
        EXPECT_EQ(doc.IsCached(number), 1u);
    }
    // Callers may hold this reference while they resolve further objects, so the cache must keep
    // its elements in place as it grows.
    const PdfObject& page = doc.ResolveObjectRef(3);
    EXPECT_TRUE(doc.IsCached(3));
    EXPECT_EQ(&page, &doc.ResolveObjectRef(3));
    doc.ResolveObject(1);
    doc.ResolveObject(2);
    EXPECT_EQ(&page, &doc.ResolveObjectRef(3));  // later resolutions never move it
    EXPECT_EQ(doc.ResolveObject(3).entries.size(), page.entries.size());
}

TEST(PdfDocumentTest, DereferenceFollowsAtMostNineReferences) {
    PdfFile file;
    // Objects 1 to 11 each hold only a reference to the next one, and 12 holds the string.
    for (int n = 1; n <= 12; ++n) file.Object(n, n < 12 ? std::to_string(n + 1) + " 0 R" : "(end)");
    file.ClassicXref("");
    PdfDocument doc;
    ASSERT_TRUE(doc.OpenBytes(file.bytes));
    // Looking up 4, 5 and so on to 12 makes nine steps, and the ninth yields the string. Starting
    // at 3, the ninth step looks up 11 and yields "12 0 R", which is returned as it is. The limit
    // also ends references that run in a circle.
    PdfObject result = doc.Dereference(MakeReference(4), 1);  // nine references: 4 -> ... -> 12
    EXPECT_EQ(result.kind, PdfObjectKind::String);
    result = doc.Dereference(MakeReference(3), 1);  // the tenth reference stays unresolved
    EXPECT_EQ(result.kind, PdfObjectKind::Reference);
    EXPECT_EQ(result.refNum, 12);
    PdfObject number = MakeNumber(5);
    // A value that is no reference comes back as the same object, not as a copy, so it must
    // outlive the result.
    EXPECT_EQ(&doc.DereferenceRef(number, 1), &number);
}

TEST(PdfDocumentTest, CatalogAndPagesLookOnlyAtTheFirstTypeEntry) {
    PdfFile file;
    file.Object(1, "<< /Type /Pages >>");
    // The first Type is a string, not a name, and the second one is not considered, so this object
    // is passed over.
    file.Object(2, "<< /Type (Catalog) /Type /Catalog >>");
    file.Object(3, "<< /Type /Catalog >>");
    file.Object(4, "<< /Type /Page >>");
    file.Object(5, "<< /Type /Page /Length 0 >> stream\n\nendstream");
    file.Object(6, "<< /Type /Pages >>");
    file.Object(7, "<< /type /Page >>");
    file.Object(8, "<< /Type /Page >>");
    // The trailer has no Root, so the catalog can be told only by its Type.
    file.ClassicXref("");
    PdfDocument doc;
    ASSERT_TRUE(doc.OpenBytes(file.bytes));
    EXPECT_EQ(doc.FindCatalog(), 3);
    // A catalog must be a dictionary; a page may also be a stream typed /Page.
    EXPECT_EQ(doc.CollectPageObjects(), (std::vector<std::int32_t>{4, 5, 8}));

    PdfFile none = ThreeObjects();
    // The replacement has the same length, so the offsets recorded for the later objects stay
    // right for the table added next.
    none.bytes.replace(none.bytes.find("Catalog"), 7, "Katalog");
    none.ClassicXref("");
    ASSERT_TRUE(doc.OpenBytes(none.bytes));
    // 0 means that there is no catalog; the file opens all the same.
    EXPECT_EQ(doc.FindCatalog(), 0);
}

TEST(PdfDocumentTest, ReopeningStartsFresh) {
    PdfFile file = ThreeObjects();
    file.ClassicXref("/Root 1 0 R");
    PdfDocument doc;
    ASSERT_TRUE(doc.OpenBytes(file.bytes));
    // Puts something into the cache, so that the check for an empty cache below proves it was
    // cleared.
    doc.ResolveObject(1);
    // This has a valid header but neither startxref nor any object to scan for, so opening fails.
    // Even then the entries, cache and trailer of the previous file must be gone, or its objects
    // would be served for the new one.
    EXPECT_FALSE(doc.OpenBytes("%PDF-1.4 nothing"));
    EXPECT_TRUE(doc.Xref().empty());
    EXPECT_TRUE(PdfDocumentInternals::CachedCount(doc) == 0);
    EXPECT_EQ(doc.Trailer().kind, PdfObjectKind::Null);
}

}  // namespace
}  // namespace quillet
