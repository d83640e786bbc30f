// The header readers behind orientation, colour profiles, TIFF pages and the
// completeness of a JPEG.
#include <gtest/gtest.h>

#include <algorithm>

#include "image_fixtures.h"
#include "platform/image/exif_directory.h"
#include "platform/image/icc_profile.h"
#include "platform/image/image_metadata.h"
#include "platform/image/image_orientation.h"
#include "platform/image/jpeg_segments.h"
#include "platform/image/tiff_pages.h"

namespace quillet {
namespace {

using test::JpegOptions;
using test::PatternImage;
using test::TiffPageOptions;

// Overwrites bytes in place, so the profile keeps its length. The copy taken by value lets calls
// be nested to change two fields. Numbers that hold zero bytes are passed as std::string with an
// explicit length, because a plain literal would end at its first zero.
std::string Patched(std::string profile, std::size_t at, std::string_view bytes) {
    profile.replace(at, bytes.size(), bytes);
    return profile;
}

// An expected count of 0 means that the profile is refused; otherwise it is the number of channels
// of the data colour space. The broken rows each spoil one thing in a profile that passes.
TEST(IccProfileTest, CountsTheColoursOfWellFormedProfilesOnly) {
    const std::string p3 = test::DisplayP3Profile();
    // The patches follow the ICC header, with big-endian numbers: declared size at 0, major
    // version at 8, device class at 12, colour space at 16, signature at 36, tag count at 128. The
    // first tag entry begins at 132, with its data offset at 136 and data size at 140. A declared
    // size of 0x40 is 64, less than the 128-byte header, and 256 tags would need a table of 256 *
    // 12 = 3072 bytes.
    struct Case {
        const char* name;
        std::string profile;
        int components;
    } cases[] = {
        {"Display P3", p3, 3},
        {"grey", test::GreyProfile(), 1},
        {"CMYK output profile", Patched(Patched(p3, 16, "CMYK"), 12, "prtr"), 4},
        {"version 2 input profile", Patched(Patched(p3, 8, "\x02"), 12, "scnr"), 3},
        {"colour space profile", Patched(p3, 12, "spac"), 3},
        {"padding after the declared size", p3 + std::string(7, '\0'), 3},
        {"no signature", Patched(p3, 36, "acsx"), 0},
        {"version 3", Patched(p3, 8, "\x03"), 0},
        {"device link", Patched(p3, 12, "link"), 0},
        {"abstract", Patched(p3, 12, "abst"), 0},
        {"Lab data", Patched(p3, 16, "Lab "), 0},
        {"declared larger than its bytes", Patched(p3, 0, std::string("\0\0\x40\0", 4)), 0},
        {"declared smaller than its header", Patched(p3, 0, std::string("\0\0\0\x40", 4)), 0},
        {"no tags", Patched(p3, 128, std::string("\0\0\0\0", 4)), 0},
        {"more tags than fit", Patched(p3, 128, std::string("\0\0\1\0", 4)), 0},
        {"tag data past the end", Patched(p3, 128 + 4 + 8, std::string("\0\1\0\0", 4)), 0},
        {"tag data inside the header", Patched(p3, 128 + 4 + 4, std::string("\0\0\0\x10", 4)), 0},
        {"cut inside its header", p3.substr(0, 100), 0},
        {"empty", "", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(IccProfileComponents(c.profile), c.components) << c.name;
}

std::string JpegWithApp2(std::vector<std::string> app2) {
    JpegOptions o;
    o.app2 = std::move(app2);
    return test::MakeJpeg(o);
}

// Each piece carries its own place and the total, so file order must not matter, while a gap, a
// repeat or a contradiction gives no profile instead of a partly joined one.
TEST(IccProfileTest, JoinsJpegPiecesInSequenceOrderAndRefusesIncompleteSets) {
    const std::string p3 = test::DisplayP3Profile();
    const std::vector<std::string> pieces = test::IccApp2Payloads(p3, 150);
    ASSERT_EQ(pieces.size(), 4u);
    std::vector<std::string> reversed(pieces.rbegin(), pieces.rend());
    std::vector<std::string> shuffled = {pieces[2], pieces[0], pieces[3], pieces[1]};
    std::vector<std::string> withOther = pieces;
    withOther.insert(withOther.begin() + 1, "MPF\0 some other APP2 segment");
    std::vector<std::string> missing = pieces, repeated = pieces, recounted = pieces, zero = pieces;
    missing.erase(missing.begin() + 2);
    // The sequence numbers now run 1, 2, 3, 3: the total still matches the number of segments, but
    // piece 4 is absent.
    repeated[3] = pieces[2];
    // An ICC payload begins with "ICC_PROFILE" and a zero, 12 bytes, then the sequence number at
    // 12, counted from 1, and the number of pieces at 13. Here the second piece claims 5 while the
    // others say 4.
    recounted[1][13] = 5;
    zero[0][12] = 0;
    struct Case {
        const char* name;
        std::vector<std::string> app2;
        std::string profile;
    } cases[] = {
        {"in order", pieces, p3},
        {"last to first", reversed, p3},
        {"shuffled", shuffled, p3},
        {"between other APP2 segments", withOther, p3},
        {"one piece", test::IccApp2Payloads(p3), p3},
        {"a piece missing", missing, ""},
        {"a piece twice", repeated, ""},
        {"counts that disagree", recounted, ""},
        {"sequence number 0", zero, ""},
        {"none", {}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadJpegIccProfile(JpegWithApp2(c.app2)), c.profile) << c.name;
}

TEST(IccProfileTest, InflatesAPngProfileOnlyWhenTheChunkIsSound) {
    const std::string p3 = test::DisplayP3Profile();
    const std::string png = test::MakePng(PatternImage(4, 3));
    auto withIccp = [&](const std::string& data) { return test::ReplacePngChunk(png, "iCCP", &data); };
    const std::string good = test::IccpChunkData(p3);
    std::string badChecksum = withIccp(good);
    // Behind the 4 bytes of the type and the chunk data comes the CRC, so this flips one bit of
    // its first byte and leaves the compressed profile intact.
    badChecksum[badChecksum.find("iCCP") + 4 + good.size()] ^= 1;
    std::string method = good, noName = good, cut = good;
    // An iCCP chunk holds a name, a zero byte, the compression method and then the zlib stream.
    // PNG defines method 0 alone, so 1 must be refused although the stream would still inflate.
    method[method.find('\0') + 1] = 1;
    noName = good.substr(good.find('\0'));
    cut.resize(cut.size() - 4);  // without the Adler-32 checksum
    struct Case {
        const char* name;
        std::string png;
        std::string profile;
    } cases[] = {
        {"sound", withIccp(good), p3},
        {"wrong checksum", badChecksum, ""},
        {"unknown compression method", withIccp(method), ""},
        {"no name", withIccp(noName), ""},
        {"stream cut short", withIccp(cut), ""},
        {"data after the stream", withIccp(good + "xx"), ""},
        {"none", png, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadPngIccProfile(c.png), c.profile) << c.name;
}

// The structures in the table go into both containers, and the two readers must agree. A missing
// tag, an unsuitable type, a value outside 1 to 8 or unreadable bytes count as 1, the upright
// orientation.
TEST(OrientationTest, ReadsTheExifTagFromJpegAndPngInEitherByteOrder) {
    auto jpeg = [](const std::string& exif) {
        JpegOptions o;
        o.exif = exif;
        return test::MakeJpeg(o);
    };
    auto png = [](const std::string& exif) {
        return test::ReplacePngChunk(test::MakePng(PatternImage(4, 3)), "eXIf", &exif);
    };
    std::string asLong = test::MakeExifOrientation(false, 6);
    // The directory starts at 8 with a 2-byte entry count and the 2-byte tag, so the type is at
    // 12, low byte first. In little-endian order the value 6 reads the same as SHORT or LONG.
    asLong[8 + 2 + 2] = 4;  // type LONG
    std::string asRational = test::MakeExifOrientation(false, 6);
    // A RATIONAL does not fit in the 4 value bytes of the entry, which then hold an offset, so the
    // 6 must not be taken as the orientation.
    asRational[8 + 2 + 2] = 5;
    struct Case {
        const char* name;
        std::string exif;
        int orientation;
    } cases[] = {
        {"little-endian 6", test::MakeExifOrientation(false, 6), 6},
        {"big-endian 8", test::MakeExifOrientation(true, 8), 8},
        {"as LONG", asLong, 6},
        {"as RATIONAL", asRational, 1},
        {"0", test::MakeExifOrientation(false, 0), 1},
        {"9", test::MakeExifOrientation(true, 9), 1},
        {"no orientation tag", test::MakeExif(false, 72, 1, 72, 1, 2), 1},
        {"not a TIFF structure", "garbage that is not EXIF", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadJpegOrientation(jpeg(c.exif)), c.orientation) << c.name;
        EXPECT_EQ(ReadPngOrientation(png(c.exif)), c.orientation) << c.name;
    }
    EXPECT_EQ(ReadPngOrientation(png(std::string("Exif\0\0", 6) + test::MakeExifOrientation(true, 3))), 3)
        << "with the JPEG segment's prefix";
    EXPECT_EQ(ReadJpegOrientation(test::MakeJpeg(JpegOptions{})), 1);
}

// The end marker has to be found by walking segments and scans. A progressive file has several
// scans to pass, and a restart interval of 1 puts markers into the entropy-coded data that do not
// end it.
TEST(JpegSegmentsTest, AFileReachesItsEndOfImageOnlyWhenItIsWhole) {
    JpegOptions progressive, restarts;
    progressive.progressive = true;
    restarts.restartInterval = 1;
    restarts.exif = test::MakeExifOrientation(false, 6);
    for (const JpegOptions& options : {JpegOptions{}, progressive, restarts}) {
        const std::string jpeg = test::MakeJpeg(options);
        EXPECT_TRUE(JpegReachesEndOfImage(jpeg));
        // Bytes after the end marker do no harm, so looking at the last two bytes of the file
        // would not do.
        EXPECT_TRUE(JpegReachesEndOfImage(jpeg + "data another program appended"));
        // Every shorter file is cut short somewhere: in a segment, in the
        // entropy-coded data or in the end marker itself.
        int whole = 0;
        for (std::size_t n = 0; n < jpeg.size(); ++n) whole += JpegReachesEndOfImage(jpeg.substr(0, n));
        EXPECT_EQ(whole, 0) << options.progressive << options.restartInterval;
    }
    EXPECT_FALSE(JpegReachesEndOfImage("\x89PNG\r\n\x1A\n"));
}

TEST(JpegSegmentsTest, TheHeadersEndWithTheFirstScanHeader) {
    JpegOptions progressive;
    progressive.progressive = true;
    progressive.app2 = test::IccApp2Payloads(test::DisplayP3Profile());
    for (const JpegOptions& options : {JpegOptions{}, progressive}) {
        const std::string jpeg = test::MakeJpeg(options);
        const std::uint64_t end = JpegHeadersEnd(jpeg);
        ASSERT_GT(end, 0u);
        // The first scan's header ends there: the byte before is its last one,
        // and the SOS marker lies within it.
        const std::size_t sos = jpeg.rfind("\xFF\xDA", end);
        ASSERT_NE(sos, std::string::npos);
        // The segment length is big-endian and counts its own two bytes but not the marker, hence
        // the 2 added below. With three components it is 6 + 2 * 3 = 12, which puts the end at sos
        // + 14.
        const std::size_t length = (static_cast<unsigned char>(jpeg[sos + 2]) << 8) | static_cast<unsigned char>(jpeg[sos + 3]);
        EXPECT_EQ(end, sos + 2 + length);
        EXPECT_EQ(jpeg.find("\xFF\xDA"), sos) << "the first scan";
        // A file cut right at the returned offset still has its whole scan header; with one byte
        // less there is none to find, which gives 0.
        EXPECT_EQ(JpegHeadersEnd(jpeg.substr(0, end)), end);
        EXPECT_EQ(JpegHeadersEnd(jpeg.substr(0, end - 1)), 0u);
    }
    EXPECT_EQ(JpegHeadersEnd("\xFF\xD8\xFF\xD9"), 0u);
}

// A page's directory is its position among all directories of the file, thumbnails included.
// Leaving out the thumbnail at 1 therefore gives pages with directories 0, 2 and 3.
TEST(TiffPagesTest, ListsEachPageWithItsOwnValuesAndSkipsThumbnails) {
    std::vector<TiffPageOptions> pages(4);
    pages[0].image = PatternImage(10, 8);
    pages[0].xRes = 300, pages[0].yRes = 150;
    pages[1].image = PatternImage(3, 2);
    pages[1].reducedResolution = true;
    pages[2].image = PatternImage(6, 6);
    pages[2].orientation = 7;
    pages[2].iccProfile = test::DisplayP3Profile();
    pages[3].image = PatternImage(5, 9);
    pages[3].xRes = pages[3].yRes = 40;
    // Unit 3 is per centimetre and the reader reports per inch: 40 * 2.54 = 101.6.
    pages[3].unit = 3;
    const std::string tiff = test::MakeTiffPages(pages);
    TiffPages read = ReadTiffPages(tiff);
    ASSERT_EQ(read.pages.size(), 3u);
    EXPECT_FALSE(read.damagedAfter);
    EXPECT_EQ(read.pages[0].directory, 0);
    EXPECT_EQ(read.pages[0].resolution.x, 300);
    EXPECT_EQ(read.pages[0].resolution.y, 150);
    EXPECT_EQ(read.pages[0].orientation, 1);
    EXPECT_EQ(read.pages[1].directory, 2);
    EXPECT_EQ(read.pages[1].orientation, 7);
    EXPECT_EQ(read.pages[1].iccProfile, pages[2].iccProfile);
    EXPECT_EQ(read.pages[2].directory, 3);
    EXPECT_NEAR(read.pages[2].resolution.x, 101.6, 1e-4);
    EXPECT_EQ(read.pages[2].iccProfile, "");

    // Cut where directory 3 begins, the file still links to it from directory 2. The pages before
    // it stay usable, and damagedAfter tells the caller that more were meant to follow.
    TiffPages cut = ReadTiffPages(tiff.substr(0, test::TiffDirectoryOffset(tiff, 3)));
    EXPECT_EQ(cut.pages.size(), 2u);
    EXPECT_TRUE(cut.damagedAfter);

    TiffPageOptions thumbnail;
    thumbnail.image = PatternImage(3, 2);
    thumbnail.reducedResolution = true;
    TiffPages onlyThumbnail = ReadTiffPages(test::MakeTiffPages({thumbnail}));
    ASSERT_EQ(onlyThumbnail.pages.size(), 1u) << "a file of one thumbnail still shows it";
    EXPECT_EQ(onlyThumbnail.pages[0].directory, 0);

    EXPECT_TRUE(ReadTiffPages("II*\0 not really").pages.empty());
}

// JPEG, GIF and even empty input give one page, with orientation 1 where the file stores none, so
// a caller can read pages[0] for them. The TIFF gives one page for each image.
TEST(ImageMetadataTest, OnePageForEveryFormatButTiff) {
    JpegOptions o;
    o.exif = test::MakeExifOrientation(false, 5);
    o.app2 = test::IccApp2Payloads(test::DisplayP3Profile());
    const std::string jpeg = test::MakeJpeg(o);
    ImageMetadata whole = ReadImageMetadata(jpeg);
    ASSERT_EQ(whole.pages.size(), 1u);
    EXPECT_EQ(whole.pages[0].orientation, 5);
    EXPECT_EQ(whole.pages[0].iccProfile, test::DisplayP3Profile());
    // The segments before the first scan are all it reads.
    const ImageMetadata head = ReadImageMetadata(jpeg.substr(0, JpegHeadersEnd(jpeg)));
    EXPECT_EQ(head.pages[0].orientation, 5);
    EXPECT_EQ(head.pages[0].iccProfile, test::DisplayP3Profile());

    const std::string gif = test::MakeGif(4, 4, {qRgb(0, 0, 0)}, {std::vector<std::uint8_t>(16, 0)});
    ImageMetadata other = ReadImageMetadata(gif);
    ASSERT_EQ(other.pages.size(), 1u);
    EXPECT_EQ(other.pages[0].orientation, 1);
    EXPECT_EQ(ReadImageMetadata("").pages.size(), 1u);

    ImageMetadata tiff = ReadImageMetadata(test::MakeTiff({PatternImage(4, 4), PatternImage(5, 5)}, 0, 0, 2));
    ASSERT_EQ(tiff.pages.size(), 2u);
    EXPECT_EQ(tiff.pages[1].index, 1);
}

}  // namespace
}  // namespace quillet
