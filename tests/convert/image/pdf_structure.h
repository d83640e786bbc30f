#pragma once
// Looking into the single-image PDF files the tests produce, and having qpdf
// check them. Nothing here needs Qt, so both systems' tests use it.
#include <string>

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

// The page count `qpdf --show-npages` reports; -1 when it fails.
int QpdfPageCount(const std::u16string& pdf);

// The objects as `qpdf --json` shows them.
std::string QpdfJson(const std::u16string& pdf);

}  // namespace quillet::test
