#pragma once
// The per-input stage of a merge: one input becomes a self-contained unit.
// Nothing here touches anything but the input's own document and unit, so
// any number of inputs may go through it at once on separate threads.
#include <functional>
#include <string>

#include "pdf/merge/merge_unit.h"
#include "pdf/reader/pdf_document.h"

namespace quillet {

// Opens the file, collects its pages and copies everything they need.
// `title` is the bookmark title; an empty one is taken from the file name.
// A file that another program changes meanwhile gives an unreadable unit
// whose line says so ("文件在转换过程中被修改").
// `spillFolder`: where the unit sets aside data it holds; none keeps them in memory.
// `afterOpen`, when given, is called once the document is open.
MergeUnit BuildMergeUnit(const std::u16string& path, const std::u16string& title, bool debug,
                         const std::u16string& spillFolder = {}, const std::function<void()>& afterOpen = {});

// Why an input that did not open is skipped, in plain words: the reader's
// own text where it says something a user can act on (encrypted, cannot be
// opened, not a PDF), else "文件已损坏，无法读取".
std::u16string UnreadableReason(const std::u16string& readerError);
// Why an input that opened but gave no page is skipped.
std::u16string NoPagesReason();

// The same from a document whose Open has already run with `unit.log`, with
// `opened` its result. Writes the skip lines of an input that gives no page.
void CollectMergeUnit(MergeUnit& unit, PdfDocument& document, bool opened);

// Makes `unit` an input skipped for `reason`: whatever was made of it goes,
// and its log holds the one line that says why.
void FailMergeUnit(MergeUnit& unit, const std::u16string& reason);

// The combine stage's look before it takes a unit whose data still lie in
// its input file: when that file changed since it was opened, the unit is
// skipped as one changed while it was read, so the merge goes on without it.
void FailUnitWhoseSourceChanged(MergeUnit& unit);

}  // namespace quillet
