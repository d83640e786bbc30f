#include "convert/single_image_pdf.h"

#include <new>

#include "pdf/syntax/pdf_syntax.h"
#include "platform/files.h"

namespace quillet {
namespace {

std::string EncodingPart(const SingleImage& image) {
    std::string part;
    if (image.encoding == ImageEncoding::Dct) {
        part = " /ColorSpace ";
        part += image.components == 1   ? "/DeviceGray"
                : image.components == 4 ? "/DeviceCMYK"
                                        : "/DeviceRGB";
        part += " /BitsPerComponent 8 /Filter /DCTDecode";
        // Inverted CMYK data (as Adobe software stores it) would otherwise be
        // shown as its negative.
        if (image.components == 4 && image.invertedCmyk) part += " /Decode [1 0 1 0 1 0 1 0]";
    } else {
        part = " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode"
               " /DecodeParms << /Predictor 15 /Columns ";
        AppendPdfNumber(part, image.width);
        part += " /Colors 3 /BitsPerComponent 8 >>";
    }
    return part;
}

std::string ContentStream(double w, double h) {
    std::string c = "q\n";
    AppendPdfNumber(c, w);
    c += " 0 0 ";
    AppendPdfNumber(c, h);
    c += " 0 0 cm\n/Im0 Do\nQ\n";
    return c;
}

}  // namespace

void AppendPdfNumber(std::string& out, double value) { AppendNumber(out, value, 4, TrailingZeros::Keep); }

std::string BuildSingleImagePdf(const SingleImage& image) {
    std::string pdf;
    pdf.reserve(image.data.size() + 1024);
    std::int64_t offsets[5];
    int next = 0;
    auto beginObject = [&](int number) {
        offsets[next++] = static_cast<std::int64_t>(pdf.size());
        AppendObjectHeader(pdf, number);
    };
    auto endObject = [&] { pdf += kObjectEnd; };

    pdf.append(kPdfHeader);
    beginObject(1);
    pdf += "<< /Type /Catalog /Pages 2 0 R >>";
    endObject();
    beginObject(2);
    pdf += "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    endObject();
    beginObject(3);
    pdf += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
    AppendPdfNumber(pdf, image.pageWidth);
    pdf += ' ';
    AppendPdfNumber(pdf, image.pageHeight);
    pdf += "] /Resources << /XObject << /Im0 4 0 R >> /ProcSet [/PDF /ImageC] >> /Contents 5 0 R >>";
    endObject();
    beginObject(4);
    pdf += "<< /Type /XObject /Subtype /Image /Width ";
    AppendPdfNumber(pdf, image.width);
    pdf += " /Height ";
    AppendPdfNumber(pdf, image.height);
    pdf += EncodingPart(image);
    pdf += " /Length ";
    AppendPdfNumber(pdf, static_cast<double>(image.data.size()));
    pdf += " >>\nstream\n";
    pdf.append(image.data);
    pdf += "\nendstream";
    endObject();
    beginObject(5);
    std::string content = ContentStream(image.pageWidth, image.pageHeight);
    pdf += "<< /Length ";
    AppendPdfNumber(pdf, static_cast<double>(content.size()));
    pdf += " >>\nstream\n";
    pdf += content;
    pdf += "endstream";
    endObject();

    AppendXrefAndTrailer(pdf, offsets, static_cast<std::int64_t>(pdf.size()));
    return pdf;
}

bool WriteSingleImagePdf(const std::u16string& output, const SingleImage& image) {
    try {
        return WriteNewFile(output, BuildSingleImagePdf(image));
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace quillet
