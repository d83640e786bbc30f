#include "pdf/merge/input_stage.h"

#include "pdf/merge/input_features.h"
#include "pdf/merge/input_permissions.h"
#include "pdf/merge/merge_pdfs.h"
#include "pdf/merge/page_collection.h"

namespace quillet {

std::u16string UnreadableReason(const std::u16string& error) {
    // These say what is wrong in words a user knows; the rest (no
    // startxref, a cross-reference table that does not parse) all mean
    // the file is damaged beyond what the repair could rebuild.
    const std::u16string changed = FileProblemText(FileProblem::ChangedWhileRead);
    for (std::u16string_view plain : {std::u16string_view(u"加密PDF不支持"), std::u16string_view(u"无法打开文件"),
                                      std::u16string_view(u"不是PDF文件"), std::u16string_view(changed)}) {
        if (error.starts_with(plain)) return error;
    }
    return u"文件已损坏，无法读取";
}

std::u16string NoPagesReason() { return u"文件已损坏，没有可用的页面"; }

void CollectMergeUnit(MergeUnit& unit, PdfDocument& document, bool opened) {
    if (!opened) {
        unit.outcome = MergeUnit::Outcome::Unreadable;
        unit.skipReason = UnreadableReason(document.Error());
        unit.log.LogNote(u"[PdfMerger] 跳过无法解析的文件: %s (%s)\n", {unit.path, document.Error()});
        return;
    }
    if (std::optional<std::u16string> refusal = AssemblyRefusal(document)) {
        unit.outcome = MergeUnit::Outcome::Unreadable;
        unit.skipReason = *refusal;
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
        unit.skipReason = NoPagesReason();
        unit.log.LogNote(u"[PdfMerger] 未找到页面: %s\n", {unit.path});
        unit.sources = {};
        return;
    }
    unit.outcome = MergeUnit::Outcome::Pages;
    CopyInputFeatures(unit, document, map);
}

void FailMergeUnit(MergeUnit& unit, const std::u16string& reason) {
    MergeUnit failed;
    failed.path = std::move(unit.path);
    failed.title = std::move(unit.title);
    failed.log = MergeLog(unit.log.Debug());
    failed.outcome = MergeUnit::Outcome::Unreadable;
    failed.skipReason = reason;
    failed.log.LogNote(u"[PdfMerger] 跳过无法解析的文件: %s (%s)\n", {failed.path, reason});
    unit = std::move(failed);
}

void FailUnitWhoseSourceChanged(MergeUnit& unit) {
    const InputFile* checked = nullptr;
    for (const DataPiece& piece : unit.objects.DataPieces()) {
        if (!piece.file || piece.file.get() == checked) continue;
        if (piece.file->Changed()) {
            FailMergeUnit(unit, FileProblemText(FileProblem::ChangedWhileRead));
            return;
        }
        checked = piece.file.get();
    }
}

MergeUnit BuildMergeUnit(const std::u16string& path, const std::u16string& title, bool debug,
                         const std::u16string& spillFolder, const std::function<void()>& afterOpen) {
    MergeUnit unit;
    unit.objects.SetSpillFolder(spillFolder);
    unit.path = path;
    unit.title = title.empty() ? TitleFromPath(path) : title;
    unit.log = MergeLog(debug);
    PdfDocument document(unit.log);
    const bool opened = document.Open(path);
    if (afterOpen) afterOpen();
    CollectMergeUnit(unit, document, opened);
    // A file changed while it was read gave bytes that are not its own.
    if (const std::u16string failure = document.SourceFailure(); !failure.empty()) FailMergeUnit(unit, failure);
    unit.written = {};
    unit.objects.ShrinkToFit();
    return unit;
}

}  // namespace quillet
