#pragma once
// Looking into the single-image PDF files the tests produce, and having
// independent readers (qpdf, poppler, MuPDF) check and render them.
#include <QImage>

#include <string>
#include <vector>

namespace quillet::test {

// The file's bytes; empty when it cannot be read.
std::string ReadBytes(const std::u16string& path);

// The text between "N 0 obj\n" and "\nendobj" of object `number`.
std::string ObjectBody(const std::string& pdf, int number);

// The bytes of the image stream (object 4), taken by its /Length.
std::string ImageStreamBytes(const std::string& pdf);

// The four numbers of the page's /MediaBox as written, e.g. "0 0 750 600".
std::string MediaBox(const std::string& pdf);

// True when `qpdf --check` finds no error or warning.
bool QpdfCheckPasses(const std::u16string& pdf);

enum class Renderer { Poppler, MuPdf };

// Page `page` (1 = the first) rendered at `dpi` (for an image placed at that
// resolution, one image pixel per rendered pixel). Poppler smooths images it
// draws at less than four times their size, so it renders at 4 x `dpi` and
// each pixel is taken from the middle of its 4 x 4 block.
QImage RenderPage(const std::u16string& pdf, int dpi, Renderer renderer = Renderer::Poppler, int page = 1);

// The page count `qpdf --show-npages` reports; -1 when it fails.
int QpdfPageCount(const std::u16string& pdf);

// The objects as `qpdf --json` shows them.
std::string QpdfJson(const std::u16string& pdf);

// A Python 3 interpreter that has PIL, or empty when there is none.
std::string PythonWithPil();

// Runs `script` with PythonWithPil() and the arguments; true when it exits 0.
bool RunPython(const std::string& script, const std::vector<std::string>& args);

// The mean difference over all channels of two images of the same size.
double MeanChannelDifference(const QImage& a, const QImage& b);

}  // namespace quillet::test
