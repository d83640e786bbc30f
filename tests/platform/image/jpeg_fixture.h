#pragma once
// JPEG files made in the tests: through libjpeg on Linux, where every option
// below can be chosen; through GDI+'s encoder on Windows, which makes
// baseline RGB files only (other options throw std::invalid_argument), with
// the JFIF, EXIF and APP2 segments asked for.
#include <string>
#include <vector>

namespace quillet::test {

struct JpegOptions {
    int width = 24;
    int height = 16;
    int components = 3;        // 1 grey, 2 (no colour meaning), 3 RGB, 4 CMYK
    bool adobeMarker = true;   // for 4 components: Adobe APP14, samples stored inverted
    bool progressive = false;  // SOF C2
    bool arithmetic = false;   // SOF C9
    bool jfif = true;
    int densityUnit = 0;       // JFIF: 0 none, 1 per inch, 2 per cm
    int xDensity = 1;
    int yDensity = 1;
    std::string exif;          // APP1 payload after "Exif\0\0"; empty for none
    std::vector<std::string> app2;  // APP2 payloads, written in this order
    int restartInterval = 0;   // MCUs between restart markers; 0 for none
};

// A JPEG of PatternImage(width, height) (for CMYK: the pattern in the
// multiplicative model, stored inverted when Adobe-marked).
std::string MakeJpeg(const JpegOptions& options);

}  // namespace quillet::test
