#pragma once
// The application icon: a white page with a red "PDF" band on a blue tile,
// drawn by DrawAppIcon and kept as PNG images of 16 to 256 pixels.
#include <QIcon>
#include <QImage>
#include <array>

namespace quillet {

inline constexpr std::array<int, 9> kIconSizes{16, 20, 24, 32, 40, 48, 64, 128, 256};

// The icon with every size of kIconSizes.
QIcon AppIcon();

// One image of the icon, `size` pixels square, 32 bits per pixel.
QImage DrawAppIcon(int size);

}  // namespace quillet
