#pragma once
// Having independent readers (poppler, MuPDF) render the single-image PDF
// files the tests produce; what needs no Qt is in pdf_structure.h.
#include <QImage>

#include <string>
#include <vector>

#include "pdf_structure.h"

namespace quillet::test {

enum class Renderer { Poppler, MuPdf };

// Page `page` (1 = the first) rendered at `dpi` (for an image placed at that
// resolution, one image pixel per rendered pixel). Poppler smooths images it
// draws at less than four times their size, so it renders at 4 x `dpi` and
// each pixel is taken from the middle of its 4 x 4 block.
QImage RenderPage(const std::u16string& pdf, int dpi, Renderer renderer = Renderer::Poppler, int page = 1);

// A Python 3 interpreter that has PIL, or empty when there is none.
std::string PythonWithPil();

// Runs `script` with PythonWithPil() and the arguments; true when it exits 0.
bool RunPython(const std::string& script, const std::vector<std::string>& args);

// The mean difference over all channels of two images of the same size.
double MeanChannelDifference(const QImage& a, const QImage& b);

}  // namespace quillet::test
