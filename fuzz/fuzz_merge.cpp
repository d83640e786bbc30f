// libFuzzer harness: opens arbitrary bytes as a PDF document, builds its
// merge unit and combines it into a merged file, as a merge of that one input.
// Both repairs are reached: the rebuild of a file whose cross-reference data
// do not read happens inside the open, and the rebuild by scanning of a file
// that opens is run for every input, not only those whose page tree yields
// nothing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "pdf/merge/combine_stage.h"
#include "pdf/merge/input_stage.h"
#include "pdf/merge/merged_file.h"
#include "pdf/reader/pdf_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quillet;
    MergeUnit unit;
    unit.path = u"fuzz.pdf";
    unit.title = u"fuzz";
    unit.log = MergeLog(true);  // the debug lines format values too: exercise them
    {
        PdfDocument document(unit.log);
        const bool opened = document.OpenBytes(std::string(reinterpret_cast<const char*>(data), size));
        CollectMergeUnit(unit, document, opened);
        if (opened && document.RebuildByScanning()) {
            document.FindCatalog();
            document.CollectPageObjects();
        }
    }
    if (unit.outcome != MergeUnit::Outcome::Pages) return 0;
    PdfMerger merger;
    MergeLog log;
    CombineUnit(merger, unit, log);
    std::string file = BuildMergedFile(merger);
    return file.size() > 15 ? 0 : 1;
}
