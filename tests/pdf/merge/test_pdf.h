#pragma once
// Small PDF files written by the tests: objects given as text, a classic
// cross-reference table computed for them, and helpers to look into output.
#include <string>
#include <string_view>
#include <vector>

namespace quillet::test {

struct TestObject {
    int number;
    std::string body;  // what stands between "N 0 obj\n" and "\nendobj"
};

// A PDF 1.4 file with these objects in the given order and a correct xref
// table; `trailer` holds the trailer entries (Size is added).
std::string BuildTestPdf(const std::vector<TestObject>& objects, std::string_view trailer = "/Root 1 0 R");

// A three-object file: catalog, page tree and `pages` pages, each page with
// its own content stream whose text names the page ("p1", "p2", …) and `tag`.
std::string SimplePdf(int pages, std::string_view tag = "");

// The body of object `number` in a file written in the merger's layout
// ("N 0 obj\n" … "\nendobj"), or "<missing>".
std::string ObjectBody(std::string_view file, int number);

// How many objects the file's xref table lists (its "0 N" line minus one).
int XrefObjectCount(std::string_view file);

}  // namespace quillet::test
