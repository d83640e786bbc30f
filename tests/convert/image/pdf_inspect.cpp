/*
 * Renders PDF pages with outside programs and measures how far two pictures differ, so tests can
 * judge a PDF by what other readers show. Command-line tools do the rendering and hand their
 * result over as a temporary PNG next to the PDF. Python scripts run through an interpreter that
 * is looked for once per process.
 */
#include "pdf_inspect.h"

#include <cstdlib>
#include <string_view>

#include "platform/files.h"
#include "platform/utf.h"
#include "run_command.h"

namespace quillet::test {

QImage RenderPage(const std::u16string& pdf, int dpi, Renderer renderer, int page) {
    const std::string in = ToUtf8(pdf), png = in + ".render.png", number = std::to_string(page);
    if (renderer == Renderer::Poppler) {
        // With -singlefile pdftoppm adds just ".png" to the name it is given, with no page number,
        // so both renderers write to `png`.
        RunCommand({"pdftoppm", "-png", "-singlefile", "-f", number, "-l", number, "-r", std::to_string(4 * dpi), in,
                    in + ".render"});
    } else {
        RunCommand({"mutool", "draw", "-q", "-r", std::to_string(dpi), "-o", png, in, number});
    }
    QImage image(QString::fromStdString(png));
    // The pixels are already loaded. Removing the file keeps a later failed run from picking up
    // this picture; a run that writes nothing gives a null image.
    RemoveFile(FromUtf8(png));
    if (renderer == Renderer::MuPdf || image.isNull()) return image;
    QImage sampled(image.width() / 4, image.height() / 4, QImage::Format_RGB32);
    for (int y = 0; y < sampled.height(); ++y) {
        // Sampled columns are 2, 6, 10 and so on, away from the block edges where smoothing mixes
        // neighbours.
        for (int x = 0; x < sampled.width(); ++x) sampled.setPixel(x, y, image.pixel(4 * x + 2, 4 * y + 2));
    }
    return sampled;
}

std::string PythonWithPil() {
    // Probing starts processes, so the answer is kept, an empty one too.
    static const std::string found = [] {
        // The interpreter on PATH may be a private one without the system's packages.
        for (const char* python : {"python3", "/usr/bin/python3"}) {
            const char* probe = "import importlib.util, sys\n"
                                "sys.exit(0 if importlib.util.find_spec('PIL') else 1)";
            if (RunCommand({python, "-c", probe}).exitCode == 0) return std::string(python);
        }
        return std::string();
    }();
    return found;
}

bool RunPython(const std::string& script, const std::vector<std::string>& args) {
    const std::string python = PythonWithPil();
    if (python.empty()) return false;
    std::vector<std::string> argv = {python, "-c", script};
    // The script sees these from sys.argv[1] on.
    argv.insert(argv.end(), args.begin(), args.end());
    return RunCommand(argv).exitCode == 0;
}

double MeanChannelDifference(const QImage& a, const QImage& b) {
    // Far above the largest real result, 255, so images that can't be compared fail any sensible
    // limit.
    if (a.isNull() || b.isNull() || a.size() != b.size()) return 1e9;
    QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    // Two pixels that differ by 30 in one channel of one pixel give 30 / (3 * 2) = 5.
    return sum / (3.0 * x.width() * x.height());
}

}  // namespace quillet::test
