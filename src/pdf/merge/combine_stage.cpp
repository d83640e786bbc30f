#include "pdf/merge/combine_stage.h"

#include "pdf/merge/combine_features.h"
#include "pdf/merge/input_stage.h"

namespace quillet {

void CombineUnit(PdfMerger& merger, MergeUnit& unit, MergeLog& log) {
    log.Append(std::move(unit.log));
    // Whatever the walks copied is written, also for an input that ends
    // without pages after all (a walk that stopped half-way, then fallbacks
    // that found nothing): only a unit with pages gets a bookmark, and only
    // its names are taken.
    const bool contributes = unit.outcome == MergeUnit::Outcome::Pages && !unit.pages.empty();
    const UnitNames names = NameUnitFeatures(merger.features, unit.features, contributes);
    const std::int32_t base = merger.objects.AppendUnit(unit.objects, names.texts);
    const auto firstPage = static_cast<std::int32_t>(merger.kids.size());
    for (std::int32_t page : unit.pages) merger.kids.push_back(base + page);
    if (!contributes) {
        merger.skippedFiles.push_back({unit.path, unit.skipReason.empty() ? NoPagesReason() : unit.skipReason});
        return;
    }
    merger.bookmarks.push_back(
        Bookmark{std::move(unit.title), base + unit.pages.front(),
                 PlaceOutlineItems(MergedOutline(unit.features, names, base))});
    merger.mergedFiles.push_back(unit.path);
    merger.permissions &= unit.permissions;
    if (unit.incomplete) merger.incompleteFiles.push_back(unit.path);
    JoinUnitFeatures(merger.features, unit.features, names, base, firstPage,
                     static_cast<std::int32_t>(unit.pages.size()));
}

}  // namespace quillet
