#pragma once
// The PDFs in a folder that an earlier conversion most likely wrote there
// itself, so that adding the folder again does not take in the results
// along with their sources. The rule is narrow on purpose; a PDF counts as
// an earlier result only when it is
// - named after a convertible file beside it that is no PDF: "图1.pdf" or
//   "图1(2).pdf" … "图1(999).pdf" next to "图1.jpg" (the names results get
//   beside their sources), or
// - a merged file: a name ending in "_合并.pdf" or "_合并(n).pdf".
// Every other PDF is an input like any other, and a PDF chosen on its own
// (in the open-file dialog, dropped or named on the command line) is always
// taken.
#include <string>
#include <vector>

namespace quillet {

// For each of `names` (the convertible files of one folder), whether it is
// an earlier result by that rule.
std::vector<bool> EarlierResults(const std::vector<std::u16string>& names);

}  // namespace quillet
