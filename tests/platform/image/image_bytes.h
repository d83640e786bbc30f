#pragma once
// Small image files and pieces of them made in the tests by our own code,
// without any image library: PNG chunks and files from raw parts, EXIF
// structures, ICC profiles, GIF files, JPEG frame patches, and a temporary
// folder. Both systems' tests use them.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::test {

void AppendU32BE(std::string& s, std::uint32_t v);
void AppendU16LE(std::string& s, std::uint32_t v);
void AppendU32LE(std::string& s, std::uint32_t v);

// In the byte order given (`be`: big-endian).
void AppendU16(std::string& s, bool be, std::uint32_t v);
void AppendU32(std::string& s, bool be, std::uint32_t v);

// Changes the first start-of-frame segment: its marker code, precision, size.
void PatchJpegFrame(std::string& jpeg, int marker, int precision = -1, int lines = -1, int columns = -1);

// The TIFF structure of an EXIF segment with XResolution, YResolution and
// (unless `unit` is 0) ResolutionUnit in its first directory.
std::string MakeExif(bool bigEndian, std::uint32_t xNum, std::uint32_t xDen, std::uint32_t yNum,
                     std::uint32_t yDen, int unit);

// The TIFF structure of an EXIF segment whose first directory holds only
// Orientation (as SHORT) with `orientation`.
std::string MakeExifOrientation(bool bigEndian, int orientation);

// An ICC profile of the Display P3 colour space (version 4, matrix and
// parametric curves), and one of grey with a gamma of 2.2.
std::string DisplayP3Profile();
std::string GreyProfile();

// The APP2 payloads that carry `profile` in pieces of at most `pieceSize`
// bytes, in sequence order.
std::vector<std::string> IccApp2Payloads(std::string_view profile, std::size_t pieceSize = 65519);

// The data of a PNG iCCP chunk holding `profile`.
std::string IccpChunkData(std::string_view profile);

// Removes every chunk of `type` and, when `data` is given, inserts one such
// chunk right after IHDR (with a correct checksum).
std::string ReplacePngChunk(std::string_view png, std::string_view type, const std::string* data);
std::string PhysChunkData(std::uint32_t x, std::uint32_t y, int unit);

// One PNG chunk with its length and checksum.
std::string PngChunk(std::string_view type, std::string_view data);

// The IHDR data of a PNG.
std::string PngHeader(std::uint32_t width, std::uint32_t height, int bitDepth, int colourType, int interlace = 0);

// A PNG file from raw parts: IHDR fields and the zlib data of the rows.
std::string AssemblePng(std::uint32_t width, std::uint32_t height, int bitDepth, int colourType,
                        std::string_view zlibData, int interlace = 0);

// A GIF of one or more frames of width x height palette indices; the
// palette's colours as 0xRRGGBB.
std::string MakeGif(int width, int height, const std::vector<std::uint32_t>& palette,
                    const std::vector<std::vector<std::uint8_t>>& frames, int transparentIndex = -1);

// A 24-bit bottom-up BMP with the given pixels per metre; `rgbAt` gives each
// pixel as 0xRRGGBB (higher bits ignored).
std::string Bmp24(int width, int height, std::int32_t ppmX, std::int32_t ppmY,
                  const std::function<std::uint32_t(int x, int y)>& rgbAt);

// A private folder under the temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::u16string& Path() const { return path_; }
    std::u16string File(std::u16string_view name) const { return path_ + std::u16string(name); }
    // Writes `bytes` to a new file `name` in the folder; returns its path.
    std::u16string Write(std::u16string_view name, std::string_view bytes) const;

private:
    std::u16string path_;
};

}  // namespace quillet::test
