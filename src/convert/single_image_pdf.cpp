/*
 * Writes PDFs with one page per image, into a string or a new file. `ImagePdfWriter` derives
 * object numbers from an image's index, so references can be written before the objects they name.
 * Each object's start is noted from the sink's size, and `Finish` turns these offsets into the
 * cross-reference table. A failed write clears `ok_` for good, so callers may ignore what `Add`
 * returns and rely on `Finish`. For a file, `Commit` must follow a successful `Finish`, or nothing
 * appears at the path.
 */
#include "convert/single_image_pdf.h"

#include <new>

#include "filelist/path_helpers.h"
#include "pdf/syntax/pdf_syntax.h"

namespace quillet {
namespace {

const char* DeviceSpace(int components) {
    return components == 1 ? "/DeviceGray" : components == 4 ? "/DeviceCMYK" : "/DeviceRGB";
}

// The colour space: the device space, or the image's profile (object
// `profileObject`).
std::string ColourSpace(const SingleImage& image, int profileObject) {
    // `profileObject` is used only with a profile, so the 0 that `Add` passes for an image without
    // one never reaches the file. With object 9 the result is an array such as [/ICCBased 9 0 R].
    if (image.iccProfile.empty()) return DeviceSpace(image.components);
    std::string space = "[/ICCBased ";
    AppendReference(space, profileObject, 0);
    return space + "]";
}

std::string EncodingPart(const SingleImage& image, int profileObject) {
    std::string part = " /ColorSpace " + ColourSpace(image, profileObject);
    if (image.encoding == ImageEncoding::Dct) {
        part += " /BitsPerComponent 8 /Filter /DCTDecode";
        // Inverted CMYK data (as Adobe software stores it) would otherwise be
        // shown as its negative.
        if (image.components == 4 && image.invertedCmyk) part += " /Decode [1 0 1 0 1 0 1 0]";
    } else {
        // PNG rows carry a filter byte each, which predictor 15 tells the reader to undo. /Columns
        // and /Colors must match the stored rows, or the reader splits the data at the wrong
        // places.
        part += " /BitsPerComponent 8 /Filter /FlateDecode /DecodeParms << /Predictor 15 /Columns ";
        AppendPdfNumber(part, image.width);
        part += image.components == 1 ? " /Colors 1" : " /Colors 3";
        part += " /BitsPerComponent 8 >>";
    }
    return part;
}

bool Upright(int orientation) { return orientation < 2 || orientation > 8; }

// Draws the image into its rectangle: its size through the orientation's
// matrix, then moved to its place. The whole page gives the matrix alone.
std::string ContentStream(const SingleImage& image) {
    // Written as a negated comparison so that a NaN width also means the whole page.
    const bool wholePage = !(image.imageWidth > 0);
    const double width = wholePage ? image.pageWidth : image.imageWidth;
    const double height = wholePage ? image.pageHeight : image.imageHeight;
    const double x = wholePage ? 0 : image.imageX, y = wholePage ? 0 : image.imageY;
    std::string c = "q\n";
    if (Upright(image.orientation)) {
        AppendPdfNumber(c, width);
        c += " 0 0 ";
        AppendPdfNumber(c, height);
        c += ' ';
        AppendPdfNumber(c, x);
        c += ' ';
        AppendPdfNumber(c, y);
        c += " cm\n/Im0 Do\nQ\n";
        return c;
    }
    // The matrix is made for a rectangle at the origin. Adding x and y to e and f afterwards moves
    // the image without touching its turn or mirror.
    ImageMatrix m = OrientedImageMatrix(image.orientation, width, height);
    m.e += x;
    m.f += y;
    for (double v : {m.a, m.b, m.c, m.d, m.e, m.f}) {
        AppendPdfNumber(c, v);
        c += ' ';
    }
    c += "cm\n/Im0 Do\nQ\n";
    return c;
}

// Three numbers per image: the page, then its image at +1 and its content stream at +2. Index 1
// gives page 6, image 7 and content 8. Called with the image count, it gives the first number
// after all images, where the profiles start.
int PageObject(int index) { return 3 + 3 * index; }

std::uint64_t DataSize(const SingleImage& image) { return image.file ? image.file->Size() : image.data.size(); }

// Collects the PDF in a string owned by the caller, which must outlive the sink. A file is read
// whole into memory before it is appended.
class StringSink : public PdfSink {
public:
    explicit StringSink(std::string& out) : out_(out) {}
    bool Append(std::string_view bytes) override {
        out_.append(bytes);
        return true;
    }
    bool AppendFile(const InputFile& file) override {
        std::string bytes;
        if (!file.ReadAt(0, file.Size(), bytes)) return false;
        out_ += bytes;
        return true;
    }
    std::uint64_t Size() const override { return out_.size(); }

private:
    std::string& out_;
};

}  // namespace

void AppendPdfNumber(std::string& out, double value) { AppendNumber(out, value, 4, TrailingZeros::Keep); }

// The image space is the unit square with the first stored row at its top.
// Each orientation names the turn or mirror that shows the stored pixels
// upright (2 mirrors left to right, 3 turns by 180 degrees, 4 mirrors top to
// bottom, 5 transposes, 6 turns clockwise, 7 transposes across the other
// diagonal, 8 turns anticlockwise); the matrix maps the unit square onto the
// page that way.
ImageMatrix OrientedImageMatrix(int orientation, double w, double h) {
    // The unit square's corner (0,0) lands on (e,f), (1,0) on (a+e,b+f) and (0,1) on (c+e,d+f).
    // For orientation 6 with w 200 and h 300, the stored top left corner (0,1) lands on (200,300),
    // the top right of the page: a clockwise turn. From 5 on, the sides swap, so w and h are the
    // size as shown, not as stored.
    switch (orientation) {
        case 2: return {-w, 0, 0, h, w, 0};
        case 3: return {-w, 0, 0, -h, w, h};
        case 4: return {w, 0, 0, -h, 0, h};
        case 5: return {0, -h, -w, 0, w, h};
        case 6: return {0, -h, w, 0, 0, h};
        case 7: return {0, h, w, 0, 0, 0};
        case 8: return {0, h, -w, 0, w, 0};
        default: return {w, 0, 0, h, 0, 0};
    }
}

ImagePdfWriter::ImagePdfWriter(PdfSink& sink, int maxImages, bool pageTreeFirst)
    : sink_(sink), maxImages_(maxImages), pageTreeFirst_(pageTreeFirst) {
    // One slot for each of the objects 1 to 2 + 3 * maxImages: two images need 8. Profiles come on
    // top, and `BeginObject` grows the table for them.
    offsets_.assign(static_cast<std::size_t>(PageObject(maxImages) - 1), -1);
    ok_ = maxImages > 0 && sink_.Append(kPdfHeader) && BeginObject(1) &&
          sink_.Append("<< /Type /Catalog /Pages 2 0 R >>") && sink_.Append(kObjectEnd);
    // Possible before any page exists, because the page numbers follow from `maxImages_` alone.
    if (ok_ && pageTreeFirst_) ok_ = AppendPageTree();
}

bool ImagePdfWriter::BeginObject(int number) {
    if (number < 1) return false;
    if (static_cast<std::size_t>(number) > offsets_.size()) offsets_.resize(static_cast<std::size_t>(number), -1);
    // The size must be taken before the header is appended: a cross-reference entry points at the
    // first byte of the object's header.
    offsets_[static_cast<std::size_t>(number - 1)] = static_cast<std::int64_t>(sink_.Size());
    std::string header;
    AppendObjectHeader(header, number);
    return sink_.Append(header);
}

// Lists every image when it comes first, the images added when it comes last.
bool ImagePdfWriter::AppendPageTree() {
    const int count = pageTreeFirst_ ? maxImages_ : added_;
    std::string tree = "<< /Type /Pages /Kids [";
    for (int k = 0; k < count; ++k) {
        if (k > 0) tree += ' ';
        AppendReference(tree, PageObject(k), 0);
    }
    tree += "] /Count ";
    AppendInteger(tree, count);
    tree += " >>";
    return BeginObject(2) && sink_.Append(tree) && sink_.Append(kObjectEnd);
}

// Images that carry the same profile share its object.
int ImagePdfWriter::ProfileObject(std::string_view profile, int components) {
    // The whole profile is compared, byte for byte. A new one is copied, since the image only
    // holds a view and the bytes are not written until `Finish`. A shared profile keeps the
    // component count of the image that brought it first.
    std::size_t p = 0;
    while (p < profiles_.size() && profiles_[p].bytes != profile) ++p;
    if (p == profiles_.size()) profiles_.push_back({std::string(profile), components});
    return PageObject(maxImages_) + static_cast<int>(p);
}

bool ImagePdfWriter::Add(const SingleImage& image) {
    // One image too many spoils the whole file, not just this call: its object numbers would run
    // into those of the profiles.
    if (!ok_ || added_ >= maxImages_) {
        ok_ = false;
        return false;
    }
    // `added_` goes up even if a write below fails, which does no harm because `ok_` then keeps
    // `Finish` from succeeding.
    const int page = PageObject(added_++);
    const int profile = image.iccProfile.empty() ? 0 : ProfileObject(image.iccProfile, image.components);
    std::string text = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
    AppendPdfNumber(text, image.pageWidth);
    text += ' ';
    AppendPdfNumber(text, image.pageHeight);
    text += "] /Resources << /XObject << /Im0 ";
    AppendReference(text, page + 1, 0);
    text += " >> /ProcSet [/PDF /ImageC] >> /Contents ";
    AppendReference(text, page + 2, 0);
    text += " >>";
    ok_ = BeginObject(page) && sink_.Append(text) && sink_.Append(kObjectEnd);

    text = "<< /Type /XObject /Subtype /Image /Width ";
    AppendPdfNumber(text, image.width);
    text += " /Height ";
    AppendPdfNumber(text, image.height);
    text += EncodingPart(image, profile);
    text += " /Length ";
    AppendPdfNumber(text, static_cast<double>(DataSize(image)));
    text += " >>\nstream\n";
    // /Length counts the image bytes alone; the line break before endstream is not part of it.
    // `ok_` comes first in the chain, so nothing more is written after a failure.
    ok_ = ok_ && BeginObject(page + 1) && sink_.Append(text) &&
          (image.file ? sink_.AppendFile(*image.file) : sink_.Append(image.data)) && sink_.Append("\nendstream") &&
          sink_.Append(kObjectEnd);

    // The content is built first because its length is written ahead of it. It ends with a line
    // break of its own, which is counted, so endstream needs none in front.
    const std::string content = ContentStream(image);
    text = "<< /Length ";
    AppendPdfNumber(text, static_cast<double>(content.size()));
    text += " >>\nstream\n" + content + "endstream";
    ok_ = ok_ && BeginObject(page + 2) && sink_.Append(text) && sink_.Append(kObjectEnd);
    return ok_;
}

bool ImagePdfWriter::Finish() {
    // A page tree written first already names `maxImages_` pages, so fewer images would leave it
    // pointing at missing objects.
    if (!ok_ || added_ == 0 || (pageTreeFirst_ && added_ != maxImages_)) return false;
    for (std::size_t p = 0; p < profiles_.size() && ok_; ++p) {
        std::string head = "<< /N ";
        AppendInteger(head, profiles_[p].components);
        head += " /Alternate ";
        head += DeviceSpace(profiles_[p].components);
        head += " /Length ";
        AppendPdfNumber(head, static_cast<double>(profiles_[p].bytes.size()));
        head += " >>\nstream\n";
        // These numbers must be the ones `ProfileObject` handed out, since the images written
        // earlier refer to them.
        ok_ = BeginObject(PageObject(maxImages_) + static_cast<int>(p)) && sink_.Append(head) &&
              sink_.Append(profiles_[p].bytes) && sink_.Append("\nendstream") && sink_.Append(kObjectEnd);
    }
    // The numbers of images that did not come still need objects.
    for (int n = PageObject(added_); n < PageObject(maxImages_) && ok_; ++n) {
        ok_ = BeginObject(n) && sink_.Append("null") && sink_.Append(kObjectEnd);
    }
    if (ok_ && !pageTreeFirst_) ok_ = AppendPageTree();
    if (!ok_) return false;
    std::string tail;
    // The sink's size is now where the table starts, so nothing may be written between the last
    // object and this call.
    AppendXrefAndTrailer(tail, offsets_, static_cast<std::int64_t>(sink_.Size()));
    return ok_ = sink_.Append(tail);
}

std::string BuildImagePdf(const std::vector<SingleImage>& images) {
    std::string pdf;
    std::uint64_t dataSize = 0;
    for (const SingleImage& image : images) dataSize += DataSize(image);
    // Allows about 1 KB per image for the syntax around the data, to spare the string repeated
    // growth; it is no limit.
    pdf.reserve(dataSize + 1024 * images.size());
    StringSink sink(pdf);
    ImagePdfWriter writer(sink, static_cast<int>(images.size()), true);
    for (const SingleImage& image : images) writer.Add(image);
    // An empty string stands for failure, also when `images` is empty.
    return writer.Finish() ? pdf : std::string();
}

std::string BuildSingleImagePdf(const SingleImage& image) { return BuildImagePdf({image}); }

// `path` has been moved from by the time `file_` is made, so its folder is taken from `path_`.
// This needs `path_` to stay declared before `file_`.
NewFilePdfSink::NewFilePdfSink(std::u16string path) : path_(std::move(path)), file_(PathParent(path_)) {}

bool NewFilePdfSink::Ready() {
    // The file is opened on first use. A failed open leaves `opened_` false, so the next call
    // tries again and `Commit` refuses.
    if (!opened_) opened_ = file_.Open();
    return opened_;
}

bool NewFilePdfSink::Append(std::string_view bytes) {
    if (!Ready() || !file_.Write(bytes)) return false;
    // Counted only after the write succeeded: the writer takes its object offsets from this size,
    // so it must match the bytes in the file.
    size_ += bytes.size();
    return true;
}

bool NewFilePdfSink::AppendFile(const InputFile& file) {
    if (!Ready() || !file_.CopyFrom(file.Fd(), NeverCancelled())) return false;
    size_ += file.Size();
    return true;
}

bool NewFilePdfSink::Commit() { return opened_ && file_.PublishNoReplace(path_).status == PlaceStatus::Done; }

ImagePdfWrite WriteImagePdf(const std::u16string& output, const std::vector<SingleImage>& images) {
    if (images.empty()) return {};
    try {
        NewFilePdfSink sink(output);
        ImagePdfWriter writer(sink, static_cast<int>(images.size()), true);
        for (const SingleImage& image : images) writer.Add(image);
        // `Commit` runs only once `Finish` has succeeded, so an incomplete file never gets its
        // name.
        if (writer.Finish() && sink.Commit()) return {true, FileProblem::None};
        return {false, sink.Problem()};
    } catch (const std::bad_alloc&) {
        return {};
    }
}

ImagePdfWrite WriteSingleImagePdf(const std::u16string& output, const SingleImage& image) {
    // The list holding the image is built before `WriteImagePdf` enters its own try block, so
    // running out of memory there has to be caught here.
    try {
        return WriteImagePdf(output, {image});
    } catch (const std::bad_alloc&) {
        return {};
    }
}

}  // namespace quillet
