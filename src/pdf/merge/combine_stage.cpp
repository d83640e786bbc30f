#include "pdf/merge/combine_stage.h"

namespace quillet {

void CombineUnit(PdfMerger& merger, MergeUnit& unit, MergeLog& log) {
    log.Append(std::move(unit.log));
    // Whatever the walks copied is written, also for an input that ends
    // without pages after all (a walk that stopped half-way, then fallbacks
    // that found nothing): only a unit with pages gets a bookmark.
    const std::int32_t base = merger.objects.AppendUnit(unit.objects);
    for (std::int32_t page : unit.pages) merger.kids.push_back(base + page);
    if (unit.outcome != MergeUnit::Outcome::Pages || unit.pages.empty()) return;
    merger.bookmarks.push_back(Bookmark{std::move(unit.title), base + unit.pages.front()});
    merger.mergedFiles.push_back(unit.path);
}

}  // namespace quillet
