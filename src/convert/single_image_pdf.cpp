#include "convert/single_image_pdf.h"

#include <new>

#include "pdf/syntax/pdf_syntax.h"
#include "platform/files.h"

namespace quillet {
namespace {

const char* DeviceSpace(int components) {
    return components == 1 ? "/DeviceGray" : components == 4 ? "/DeviceCMYK" : "/DeviceRGB";
}

// The colour space: the device space, or the image's profile (object
// `profileObject`).
std::string ColourSpace(const SingleImage& image, int profileObject) {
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
        part += " /BitsPerComponent 8 /Filter /FlateDecode /DecodeParms << /Predictor 15 /Columns ";
        AppendPdfNumber(part, image.width);
        part += image.components == 1 ? " /Colors 1" : " /Colors 3";
        part += " /BitsPerComponent 8 >>";
    }
    return part;
}

bool Upright(int orientation) { return orientation < 2 || orientation > 8; }

std::string ContentStream(const SingleImage& image) {
    std::string c = "q\n";
    if (Upright(image.orientation)) {
        AppendPdfNumber(c, image.pageWidth);
        c += " 0 0 ";
        AppendPdfNumber(c, image.pageHeight);
        c += " 0 0 cm\n/Im0 Do\nQ\n";
        return c;
    }
    ImageMatrix m = OrientedImageMatrix(image.orientation, image.pageWidth, image.pageHeight);
    for (double v : {m.a, m.b, m.c, m.d, m.e, m.f}) {
        AppendPdfNumber(c, v);
        c += ' ';
    }
    c += "cm\n/Im0 Do\nQ\n";
    return c;
}

// Object numbers: 1 catalog, 2 page tree, three per image (page, image,
// content), then one per distinct profile.
int PageObject(std::size_t index) { return 3 + 3 * static_cast<int>(index); }

}  // namespace

void AppendPdfNumber(std::string& out, double value) { AppendNumber(out, value, 4, TrailingZeros::Keep); }

// The image space is the unit square with the first stored row at its top.
// Each orientation names the turn or mirror that shows the stored pixels
// upright (2 mirrors left to right, 3 turns by 180 degrees, 4 mirrors top to
// bottom, 5 transposes, 6 turns clockwise, 7 transposes across the other
// diagonal, 8 turns anticlockwise); the matrix maps the unit square onto the
// page that way.
ImageMatrix OrientedImageMatrix(int orientation, double w, double h) {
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

std::string BuildImagePdf(const std::vector<SingleImage>& images) {
    // Images that carry the same profile share its object.
    std::vector<std::string_view> profiles;
    std::vector<int> profileOf(images.size(), 0);
    const int firstProfile = PageObject(images.size());
    std::size_t dataSize = 0;
    for (std::size_t k = 0; k < images.size(); ++k) {
        dataSize += images[k].data.size();
        if (images[k].iccProfile.empty()) continue;
        std::size_t p = 0;
        while (p < profiles.size() && profiles[p] != images[k].iccProfile) ++p;
        if (p == profiles.size()) profiles.push_back(images[k].iccProfile);
        profileOf[k] = firstProfile + static_cast<int>(p);
    }
    const int objectCount = firstProfile - 1 + static_cast<int>(profiles.size());

    std::string pdf;
    pdf.reserve(dataSize + 1024 * (images.size() + profiles.size()));
    std::vector<std::int64_t> offsets;
    offsets.reserve(static_cast<std::size_t>(objectCount));
    auto beginObject = [&](int number) {
        offsets.push_back(static_cast<std::int64_t>(pdf.size()));
        AppendObjectHeader(pdf, number);
    };
    auto endObject = [&] { pdf += kObjectEnd; };

    pdf.append(kPdfHeader);
    beginObject(1);
    pdf += "<< /Type /Catalog /Pages 2 0 R >>";
    endObject();
    beginObject(2);
    pdf += "<< /Type /Pages /Kids [";
    for (std::size_t k = 0; k < images.size(); ++k) {
        if (k > 0) pdf += ' ';
        AppendReference(pdf, PageObject(k), 0);
    }
    pdf += "] /Count ";
    AppendInteger(pdf, static_cast<std::int64_t>(images.size()));
    pdf += " >>";
    endObject();
    for (std::size_t k = 0; k < images.size(); ++k) {
        const SingleImage& image = images[k];
        const int page = PageObject(k);
        beginObject(page);
        pdf += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
        AppendPdfNumber(pdf, image.pageWidth);
        pdf += ' ';
        AppendPdfNumber(pdf, image.pageHeight);
        pdf += "] /Resources << /XObject << /Im0 ";
        AppendReference(pdf, page + 1, 0);
        pdf += " >> /ProcSet [/PDF /ImageC] >> /Contents ";
        AppendReference(pdf, page + 2, 0);
        pdf += " >>";
        endObject();
        beginObject(page + 1);
        pdf += "<< /Type /XObject /Subtype /Image /Width ";
        AppendPdfNumber(pdf, image.width);
        pdf += " /Height ";
        AppendPdfNumber(pdf, image.height);
        pdf += EncodingPart(image, profileOf[k]);
        pdf += " /Length ";
        AppendPdfNumber(pdf, static_cast<double>(image.data.size()));
        pdf += " >>\nstream\n";
        pdf.append(image.data);
        pdf += "\nendstream";
        endObject();
        beginObject(page + 2);
        std::string content = ContentStream(image);
        pdf += "<< /Length ";
        AppendPdfNumber(pdf, static_cast<double>(content.size()));
        pdf += " >>\nstream\n";
        pdf += content;
        pdf += "endstream";
        endObject();
    }
    for (std::size_t p = 0; p < profiles.size(); ++p) {
        std::size_t user = 0;
        while (profileOf[user] != firstProfile + static_cast<int>(p)) ++user;
        beginObject(firstProfile + static_cast<int>(p));
        pdf += "<< /N ";
        AppendInteger(pdf, images[user].components);
        pdf += " /Alternate ";
        pdf += DeviceSpace(images[user].components);
        pdf += " /Length ";
        AppendPdfNumber(pdf, static_cast<double>(profiles[p].size()));
        pdf += " >>\nstream\n";
        pdf.append(profiles[p]);
        pdf += "\nendstream";
        endObject();
    }

    AppendXrefAndTrailer(pdf, offsets, static_cast<std::int64_t>(pdf.size()));
    return pdf;
}

std::string BuildSingleImagePdf(const SingleImage& image) { return BuildImagePdf({image}); }

bool WriteImagePdf(const std::u16string& output, const std::vector<SingleImage>& images) {
    if (images.empty()) return false;
    try {
        return WriteNewFile(output, BuildImagePdf(images));
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool WriteSingleImagePdf(const std::u16string& output, const SingleImage& image) {
    try {
        return WriteImagePdf(output, {image});
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace quillet
