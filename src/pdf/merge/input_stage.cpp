/*
 * Turns one input into a merge unit. BuildMergeUnit opens the file itself and passes it to
 * CollectMergeUnit, which also accepts a document opened elsewhere. An input that fails to open,
 * refuses assembly or yields no pages ends early with an outcome and a log line; otherwise its
 * features are indexed, its pages copied and the remaining features copied, in that order.
 */
#include "pdf/merge/input_stage.h"

#include "pdf/merge/input_features.h"
#include "pdf/merge/input_permissions.h"
#include "pdf/merge/merge_pdfs.h"
#include "pdf/merge/page_collection.h"

namespace quillet {

void CollectMergeUnit(MergeUnit& unit, PdfDocument& document, bool opened) {
    if (!opened) {
        unit.outcome = MergeUnit::Outcome::Unreadable;
        unit.log.LogNote(u"[PdfMerger] 跳过无法解析的文件: %s (%s)\n", {unit.path, document.Error()});
        return;
    }
    if (std::optional<std::u16string> refusal = AssemblyRefusal(document)) {
        unit.outcome = MergeUnit::Outcome::Unreadable;
        unit.log.LogNote(u"[PdfMerger] 跳过无法解析的文件: %s (%s)\n", {unit.path, *refusal});
        return;
    }
    unit.permissions = InputPermissions(document);
    // Names and top-level fields first: the copy of the pages writes the
    // links and fields that use them as marks.
    IndexInputFeatures(unit, document);
    ObjectNumberMap map;
    if (!CollectDocumentPages(unit, document, &map)) {
        unit.outcome = MergeUnit::Outcome::NoPages;
        unit.log.LogNote(u"[PdfMerger] 未找到页面: %s\n", {unit.path});
        // What was indexed points at source objects that will not be copied now, so it is dropped.
        unit.sources = {};
        return;
    }
    unit.outcome = MergeUnit::Outcome::Pages;
    CopyInputFeatures(unit, document, map);
}

MergeUnit BuildMergeUnit(const std::u16string& path, const std::u16string& title, bool debug,
                         const std::u16string& spillFolder) {
    MergeUnit unit;
    unit.objects.SetSpillFolder(spillFolder);
    unit.path = path;
    unit.title = title.empty() ? TitleFromPath(path) : title;
    // Set before the document is constructed on this log, so the debug choice already holds while
    // the file is opened.
    unit.log = MergeLog(debug);
    PdfDocument document(unit.log);
    const bool opened = document.Open(path);
    CollectMergeUnit(unit, document, opened);
    unit.written = {};
    unit.objects.ShrinkToFit();
    return unit;
}

}  // namespace quillet
