#pragma once
// The paper a job's pages are put on: each image's own size (the page as
// large as the image is at its resolution), or A4 or Letter.
#include <string_view>

namespace quillet {

enum class PaperSize { Original, A4, Letter };

// A sheet in points, portrait (width below height); 0 x 0 for Original.
struct PaperExtent {
    double width = 0;
    double height = 0;
};

// A4 is 210 x 297 mm, Letter 8.5 x 11 in, exactly.
constexpr PaperExtent PortraitExtent(PaperSize paper) {
    switch (paper) {
        case PaperSize::A4: return {210 * 72 / 25.4, 297 * 72 / 25.4};
        case PaperSize::Letter: return {612, 792};
        case PaperSize::Original: break;
    }
    return {};
}

// The margin around an image on a sheet: 10 mm.
inline constexpr double kPaperMargin = 10 * 72 / 25.4;

// Where an image goes on its page: the page's size and the rectangle the
// image fills, all in points from the page's lower left corner.
struct ImageOnPaper {
    double pageWidth = 0;
    double pageHeight = 0;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// An image shown upright at `width` x `height` points, on `paper`: with
// Original the page is the image; on a sheet the image is centred inside
// the margins, shrunk to fit and never enlarged, on a landscape sheet when
// it is wider than tall and on a portrait one otherwise (the way it is
// shown larger).
ImageOnPaper PlaceOnPaper(double width, double height, PaperSize paper);

}  // namespace quillet
