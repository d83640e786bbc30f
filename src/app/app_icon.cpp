/*
 * Supplies the icon in two ways: AppIcon loads ready-made PNG resources, one per size, and
 * DrawAppIcon paints the same kind of picture at a given size. The painting runs tile, page, band,
 * each over the one before. Measures are fractions of the side length, so one set of numbers
 * serves each size, and the small sizes leave out detail that would blur.
 */
#include "app/app_icon.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quillet {

QIcon AppIcon() {
    QIcon icon;
    for (int size : kIconSizes) icon.addFile(QStringLiteral(":/icons/quillet-%1.png").arg(size), QSize(size, size));
    return icon;
}

namespace {

void DrawTile(QPainter& p, double s) {
    QLinearGradient gradient(0, 0, 0, s);
    gradient.setColorAt(0, QColor(0x3A, 0x7B, 0xE0));
    gradient.setColorAt(1, QColor(0x1F, 0x4F, 0xB0));
    // The page and the band rely on this: neither switches the outline off before its own shapes.
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    const double r = s * 0.18;
    p.drawRoundedRect(QRectF(s * 0.02, s * 0.02, s * 0.96, s * 0.96), r, r);
}

// A page with a folded top-right corner.
void DrawPage(QPainter& p, double s) {
    const double l = s * 0.24, t = s * 0.14, rgt = s * 0.76, b = s * 0.86, fold = s * 0.16;
    QPainterPath page;
    page.moveTo(l, t);
    page.lineTo(rgt - fold, t);
    page.lineTo(rgt, t + fold);
    page.lineTo(rgt, b);
    page.lineTo(l, b);
    page.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(page);
    QPainterPath corner;
    corner.moveTo(rgt - fold, t);
    corner.lineTo(rgt - fold, t + fold);
    corner.lineTo(rgt, t + fold);
    corner.closeSubpath();
    p.setBrush(QColor(0xC9, 0xD6, 0xEA));
    p.drawPath(corner);
    // Text lines, where there is room for them.
    if (s >= 24) {
        p.setBrush(QColor(0x9A, 0xA9, 0xC0));
        // At 24 pixels 0.035 of the side is 0.84, so the minimum keeps a line one full pixel high.
        const double lineH = std::max(1.0, s * 0.035);
        for (int i = 0; i < 3; ++i) {
            // The lines start at 0.36, 0.44 and 0.52 of the side, above the band's top edge at
            // 0.56.
            const double y = t + fold + s * 0.06 + i * s * 0.08;
            p.drawRect(QRectF(l + s * 0.07, y, (i == 2 ? 0.24 : 0.38) * s, lineH));
        }
    }
}

void DrawBand(QPainter& p, double s) {
    const QRectF band(s * 0.14, s * 0.56, s * 0.72, s * 0.24);
    p.setBrush(QColor(0xE0, 0x3A, 0x2F));
    p.drawRoundedRect(band, s * 0.04, s * 0.04);
    // Below 32 pixels the letters would be at most 5 pixels high.
    if (s < 32) return;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(static_cast<int>(s * 0.17));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(band, Qt::AlignCenter, QStringLiteral("PDF"));
    p.setPen(Qt::NoPen);
}

}  // namespace

QImage DrawAppIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    DrawTile(p, s);
    DrawPage(p, s);
    DrawBand(p, s);
    // The painter has to let go of the image before its pixels are converted.
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace quillet
