// Runs in a program that does not link Qt, as the command-line front end:
// Qt is loaded only when pixels are first decoded, and decoding then works on
// a plain thread without any Qt application object.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/image/image_decoder.h"
#include "platform/image/png_writer.h"

namespace quillet {
namespace {

bool QtGuiLoaded() {
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find("libQt6Gui") != std::string::npos;
}

TEST(ImageDecoderModuleTest, LoadsQtOnlyWhenDecodingAndDecodesOnAPlainThread) {
    std::string png;
    ASSERT_TRUE(WriteRgbPng(3, 2, [](int y, std::uint8_t* rgb) {
        for (int x = 0; x < 3; ++x) rgb[3 * x] = static_cast<std::uint8_t>(100 * x), rgb[3 * x + 1] = static_cast<std::uint8_t>(y), rgb[3 * x + 2] = 7;
    }, png));
    EXPECT_FALSE(QtGuiLoaded());

    bool decoded = false;
    std::uint8_t row[9] = {};
    std::thread worker([&] {
        DecodedImage image;
        decoded = DecodeImage(png, image) && image.Width() == 3 && image.Height() == 2;
        if (decoded) image.WhiteRgbRow(1, row);
    });
    worker.join();
    ASSERT_TRUE(decoded);
    const std::uint8_t expected[9] = {0, 1, 7, 100, 1, 7, 200, 1, 7};
    EXPECT_EQ(std::memcmp(row, expected, 9), 0);
    EXPECT_TRUE(QtGuiLoaded());
}

}  // namespace
}  // namespace quillet
