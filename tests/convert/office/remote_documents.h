#pragma once
// Documents that ask for content from elsewhere, made in the test with the
// address of a local listener: web pages, linked pictures, INCLUDEPICTURE and
// INCLUDETEXT fields, remote templates, linked OLE objects and linked
// sections, in the forms Word, RTF and OpenDocument give them.
#include <string>
#include <vector>

namespace quillet::test {

struct RemoteDocument {
    std::string name;   // the file name it is given (its extension decides the kind)
    std::string bytes;
    bool presentation = false;
};

// `base` is an address such as "http://127.0.0.1:40123"; every document
// refers to paths below it.
std::vector<RemoteDocument> RemoteDocuments(const std::string& base);

}  // namespace quillet::test
