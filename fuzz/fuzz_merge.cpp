// libFuzzer harness: opens arbitrary bytes as a PDF document, collects its
// pages and builds the merged file from them, as a merge of that one input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "pdf/merge/merged_file.h"
#include "pdf/merge/page_collection.h"
#include "pdf/merge/pdf_merger.h"
#include "pdf/reader/merge_log.h"
#include "pdf/reader/pdf_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quillet;
    MergeLog log(true);  // the debug lines format values too: exercise them
    PdfDocument document(log);
    if (!document.OpenBytes(std::string(reinterpret_cast<const char*>(data), size))) return 0;
    PdfMerger merger;
    if (!CollectDocumentPages(merger, document, u"fuzz.pdf", log)) return 0;
    merger.bookmarks.push_back(Bookmark{u"fuzz", 3});
    merger.mergedFiles.push_back(u"fuzz.pdf");
    std::string file = BuildMergedFile(merger);
    return file.size() > 15 ? 0 : 1;
}
