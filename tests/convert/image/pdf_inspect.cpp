#include "pdf_inspect.h"

#include <cstdlib>
#include <string_view>

#include "platform/files.h"
#include "platform/utf.h"
#include "run_command.h"

namespace quillet::test {

std::string ReadBytes(const std::u16string& path) {
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

std::string ObjectBody(const std::string& pdf, int number) {
    const std::string head = std::to_string(number) + " 0 obj\n";
    std::size_t start = pdf.find(head);
    if (start == std::string::npos) return {};
    start += head.size();
    std::size_t end = pdf.find("\nendobj", start);
    return end == std::string::npos ? std::string() : pdf.substr(start, end - start);
}

std::string ImageStreamBytes(const std::string& pdf) {
    const std::string body = ObjectBody(pdf, 4);
    std::size_t length = body.find("/Length ");
    std::size_t data = body.find(">>\nstream\n");
    if (length == std::string::npos || data == std::string::npos) return {};
    std::size_t n = std::strtoull(body.c_str() + length + 8, nullptr, 10);
    return body.substr(data + 10, n);
}

std::string MediaBox(const std::string& pdf) {
    const std::string body = ObjectBody(pdf, 3);
    std::size_t start = body.find("/MediaBox [");
    if (start == std::string::npos) return {};
    start += 11;
    return body.substr(start, body.find(']', start) - start);
}

bool QpdfCheckPasses(const std::u16string& pdf) {
    return RunCommand({"qpdf", "--check", ToUtf8(pdf)}).exitCode == 0;
}

QImage RenderPage(const std::u16string& pdf, int dpi, Renderer renderer, int page) {
    const std::string in = ToUtf8(pdf), png = in + ".render.png", number = std::to_string(page);
    if (renderer == Renderer::Poppler) {
        RunCommand({"pdftoppm", "-png", "-singlefile", "-f", number, "-l", number, "-r", std::to_string(4 * dpi), in,
                    in + ".render"});
    } else {
        RunCommand({"mutool", "draw", "-q", "-r", std::to_string(dpi), "-o", png, in, number});
    }
    QImage image(QString::fromStdString(png));
    RemoveFile(FromUtf8(png));
    if (renderer == Renderer::MuPdf || image.isNull()) return image;
    QImage sampled(image.width() / 4, image.height() / 4, QImage::Format_RGB32);
    for (int y = 0; y < sampled.height(); ++y) {
        for (int x = 0; x < sampled.width(); ++x) sampled.setPixel(x, y, image.pixel(4 * x + 2, 4 * y + 2));
    }
    return sampled;
}

int QpdfPageCount(const std::u16string& pdf) {
    CommandResult r = RunCommand({"qpdf", "--show-npages", ToUtf8(pdf)});
    return r.exitCode == 0 ? std::atoi(r.out.c_str()) : -1;
}

std::string QpdfJson(const std::u16string& pdf) { return RunCommand({"qpdf", "--json", ToUtf8(pdf)}).out; }

std::string PythonWithPil() {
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
    argv.insert(argv.end(), args.begin(), args.end());
    return RunCommand(argv).exitCode == 0;
}

double MeanChannelDifference(const QImage& a, const QImage& b) {
    if (a.isNull() || b.isNull() || a.size() != b.size()) return 1e9;
    QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * x.width() * x.height());
}

}  // namespace quillet::test
