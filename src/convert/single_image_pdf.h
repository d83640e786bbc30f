#pragma once
// The image PDF file: PDF 1.4, a catalog and a page tree, then a page, an
// image and a content stream for each image, then the colour profiles the
// images use; a classic cross-reference table, nothing compressed by us.
// One image without a profile gives the five-object file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/output_file.h"

namespace quillet {

enum class ImageEncoding {
    Dct,    // a whole JPEG file, /DCTDecode
    Flate,  // PNG image data (zlib, filtered 8-bit rows), /FlateDecode with predictor 15
};

struct SingleImage {
    std::string_view data;             // the image stream's bytes, unless `file` is given
    // A whole file that is the image stream, copied from its start: it must
    // not have been read from other than at given offsets (ReadAt).
    const InputFile* file = nullptr;
    int width = 0;                     // pixels, as stored
    int height = 0;
    ImageEncoding encoding = ImageEncoding::Flate;
    int components = 3;           // 1 grey, 4 CMYK, otherwise RGB; Flate: 1 or 3
    bool invertedCmyk = false;    // DCT with 4 components stored inverted (Adobe APP14)
    double pageWidth = 0;         // points: the page (its media box)
    double pageHeight = 0;
    // The rectangle the image fills, upright, in points from the page's
    // lower left corner; a width of 0 stands for the whole page.
    double imageX = 0;
    double imageY = 0;
    double imageWidth = 0;
    double imageHeight = 0;
    // The EXIF orientation of the stored pixels: 2 to 8 mirror and rotate
    // them onto the page; any other value draws them as stored.
    int orientation = 1;
    // An ICC profile with `components` colours, embedded as the image's
    // /ICCBased colour space; empty for the device colour space.
    std::string_view iccProfile;
};

// Appends a number of PDF syntax: "%lld" when it is integral and of magnitude
// below 10^15, otherwise fixed with exactly four decimals. Independent of the
// locale, never in exponent notation; a value that is not finite is written 0.
void AppendPdfNumber(std::string& out, double value);

// The six numbers of the `cm` operator that draw the image, stored with the
// given EXIF orientation, upright onto a page of `pageWidth` x `pageHeight`.
struct ImageMatrix {
    double a, b, c, d, e, f;
};
ImageMatrix OrientedImageMatrix(int orientation, double pageWidth, double pageHeight);

// Where the writer's bytes go: a buffer, or a new file.
class PdfSink {
public:
    virtual ~PdfSink() = default;
    virtual bool Append(std::string_view bytes) = 0;
    virtual bool AppendFile(const InputFile& file) = 0;  // the whole file
    virtual std::uint64_t Size() const = 0;
};

// Writes an image PDF into a sink one image at a time, so that the images
// need not be held together. Objects: 1 catalog, 2 page tree, three per
// image from 3 on, then one per distinct profile, numbered as if all
// `maxImages` images came. With `pageTreeFirst` the page tree follows the
// catalog and exactly `maxImages` images must be added; otherwise it is
// written last and lists the images that were added (numbers left unused by
// images that did not come hold null objects).
class ImagePdfWriter {
public:
    ImagePdfWriter(PdfSink& sink, int maxImages, bool pageTreeFirst);
    bool Add(const SingleImage& image);
    // The profiles, the page tree when it comes last, the cross-reference
    // table and the trailer. False when no image was added or a write failed.
    bool Finish();

private:
    bool BeginObject(int number);
    bool AppendPageTree();
    int ProfileObject(std::string_view profile, int components);

    struct Profile {
        std::string bytes;
        int components;
    };
    PdfSink& sink_;
    const int maxImages_;
    const bool pageTreeFirst_;
    int added_ = 0;
    bool ok_ = true;
    std::vector<std::int64_t> offsets_;  // by object number - 1; -1 until written
    std::vector<Profile> profiles_;
};

// The whole file in memory, one page per image in order; `images` is not
// empty. Images given by file are read from it.
std::string BuildImagePdf(const std::vector<SingleImage>& images);
std::string BuildSingleImagePdf(const SingleImage& image);

// What writing an image PDF came to: `ok` when every byte was written, else
// why not, when the system said (a full disk …).
struct ImagePdfWrite {
    bool ok = false;
    FileProblem problem = FileProblem::None;
};

// Writes the file as a new file at `output` (never replacing anything, never
// through a symbolic link). A failed write leaves no file behind.
ImagePdfWrite WriteImagePdf(const std::u16string& output, const std::vector<SingleImage>& images);
ImagePdfWrite WriteSingleImagePdf(const std::u16string& output, const SingleImage& image);

// A sink that writes a new file at `path`: an unnamed file in its folder,
// made with the first bytes, that Commit names `path` unless something is
// there already. Nothing appears at `path` otherwise.
class NewFilePdfSink : public PdfSink {
public:
    explicit NewFilePdfSink(std::u16string path);
    bool Append(std::string_view bytes) override;
    bool AppendFile(const InputFile& file) override;
    std::uint64_t Size() const override { return size_; }
    bool Commit();
    // Why writing or naming the file failed ("磁盘已满" …), when the system said.
    FileProblem Problem() const { return file_.Problem(); }

private:
    bool Ready();
    std::u16string path_;
    OutputFile file_;
    bool opened_ = false;
    std::uint64_t size_ = 0;
};

}  // namespace quillet
