#include "convert/single_image_pdf.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <new>

#include "platform/files.h"

namespace quillet {
namespace {

void AppendFormatted(std::string& out, const char* format, long long value) {
    char buffer[32];
    int n = std::snprintf(buffer, sizeof buffer, format, value);
    out.append(buffer, static_cast<std::size_t>(n));
}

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

void AppendPdfNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += '0';
        return;
    }
    if (value > -1e15 && value < 1e15 && value == std::trunc(value)) {
        AppendFormatted(out, "%lld", static_cast<long long>(value));
        return;
    }
    // Fixed notation of a finite double needs at most 309 integer digits.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
    out.append(buffer, result.ptr);
}

std::string BuildSingleImagePdf(const SingleImage& image) {
    std::string pdf;
    pdf.reserve(image.data.size() + 1024);
    long long offsets[5];
    int next = 0;
    auto beginObject = [&](int number) {
        offsets[next++] = static_cast<long long>(pdf.size());
        AppendFormatted(pdf, "%lld 0 obj\n", number);
    };
    auto endObject = [&] { pdf += "\nendobj\n"; };

    pdf.append("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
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

    long long xref = static_cast<long long>(pdf.size());
    pdf += "xref\n0 6\n0000000000 65535 f \n";
    for (long long offset : offsets) AppendFormatted(pdf, "%010lld 00000 n \n", offset);
    pdf += "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n";
    AppendFormatted(pdf, "%lld\n", xref);
    pdf += "%%EOF\n";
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
