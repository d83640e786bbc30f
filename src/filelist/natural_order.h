#pragma once
// The order in which file managers show names, used wherever a batch of
// files is sorted (the open-file dialog's files, a folder's files, the
// list's 按名称排序). Two names compare in two rounds:
//
// 1. Piece by piece, where a piece is a run of digits (0-9, also the
//    fullwidth ０-９) or a single other character. Two runs of digits
//    compare by their value (图2 before 图10, 007 equal to 7); any other
//    pair compares as characters after folding letter case: A-Z, Latin-1,
//    Greek, Cyrillic and the fullwidth Latin letters count as their small
//    letters (scan9 before Scan10 before scan11). A full stop comes before
//    every other character, so that a name's extension does not push it
//    behind longer names (scan.pdf before scan(2).pdf before scan1.pdf;
//    event.c before event.h before eventlog.c). A name that ends where the
//    other goes on comes first (scan before scan1).
// 2. Names the first round finds equal (a1 and A1, 07 and 7) compare by
//    their code points, so that the order is total and the same every time.
//
// Only equal names are left as they came, and a stable sort keeps their order.
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// Negative when `a` comes before `b`, positive when after, 0 when equal.
int CompareNaturally(std::u16string_view a, std::u16string_view b);

inline bool NaturallyBefore(std::u16string_view a, std::u16string_view b) { return CompareNaturally(a, b) < 0; }

// Sorts paths by their file names in that order (the folders play no part);
// paths with equal names keep their order.
void SortNaturallyByFileName(std::vector<std::u16string>& paths);

}  // namespace quillet
