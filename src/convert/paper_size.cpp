#include "convert/paper_size.h"

#include <algorithm>
#include <utility>

namespace quillet {

ImageOnPaper PlaceOnPaper(double width, double height, PaperSize paper) {
    const PaperExtent sheet = PortraitExtent(paper);
    if (paper == PaperSize::Original || !(width > 0) || !(height > 0)) return {width, height, 0, 0, width, height};
    ImageOnPaper placed;
    placed.pageWidth = sheet.width;
    placed.pageHeight = sheet.height;
    // Wider than tall: the sheet turned, which always shows it at least as
    // large as upright does.
    if (width > height) std::swap(placed.pageWidth, placed.pageHeight);
    const double room = std::min((placed.pageWidth - 2 * kPaperMargin) / width,
                                 (placed.pageHeight - 2 * kPaperMargin) / height);
    const double scale = std::min(1.0, room);
    placed.width = width * scale;
    placed.height = height * scale;
    placed.x = (placed.pageWidth - placed.width) / 2;
    placed.y = (placed.pageHeight - placed.height) / 2;
    return placed;
}

}  // namespace quillet
