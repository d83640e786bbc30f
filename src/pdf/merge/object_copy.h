#pragma once
// Copies values of a source document into the local numbering of its merge
// unit.
//
// Local numbers are handed out depth-first in the order references are met:
// an object's number is reserved when its first reference is met, before the
// objects it refers to, which follow it. Pages and page-tree nodes are never
// copied this way (see kPageObject). A "Parent" entry is dropped where a
// node of the page tree is the parent, and kept everywhere else; a stream's
// "Length" is replaced by the byte count of its data. The walk uses an explicit stack, so long reference chains cannot
// exhaust the call stack; each object is written to the unit as soon as
// everything it refers to has a number.
//
// A written object is never read again by the copy (the map answers for it),
// so its number goes to unit.written, and the page walk drops those entries
// from the document's cache once it holds no reference into the cache: the
// cache then holds little more than the objects of one page. Anything that
// asks for such an object later gets it read afresh from the file.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "pdf/merge/merge_unit.h"
#include "pdf/reader/pdf_document.h"

namespace quillet {

// Source object number -> local object number, one per page-tree walk of one
// document: what makes an object that several pages share appear once.
using ObjectNumberMap = std::unordered_map<std::int32_t, std::int32_t>;

// What the map holds for source objects that are never copied as objects of
// their own. A page is written where the page tree puts it, so a reference
// to one (an annotation's page, a link's destination) goes to that page, or
// is null when the page is not collected; a node of the page tree is not
// copied either, so a reference to one is null.
inline constexpr std::int32_t kPageObject = -1;
inline constexpr std::int32_t kPageTreeNode = -2;

// Numbers and writes every object `value` refers to that `map` does not hold
// yet (in the order met), then returns the copy of `value` with its
// references in local numbering.
PdfObject CopyValue(MergeUnit& unit, PdfDocument& document, const PdfObject& value, ObjectNumberMap& map);

// The local number of source object `sourceNumber`: the mapped one, or a new
// one, in which case the object and everything it pulls in are copied and
// written. An object the document cannot resolve is written as null. For a
// page or a page-tree node, kPageObject or kPageTreeNode.
std::int32_t CopyIndirectObject(MergeUnit& unit, PdfDocument& document, std::int32_t sourceNumber,
                                ObjectNumberMap& map);

// The first half of CopyValue: numbers and writes the objects `value` refers
// to that `map` does not hold yet.
void CopyReferencedObjects(MergeUnit& unit, PdfDocument& document, const PdfObject& value,
                           ObjectNumberMap& map);

// The second half: appends to the object being written what SerializeValue
// would write for the copy of `value`, once every object it refers to has a
// local number.
void SerializeCopiedValue(MergeUnit& unit, const PdfObject& value, const ObjectNumberMap& map);

// The copy of a value whose references all have local numbers; a reference
// to a page becomes one to the page's local number, or null when it is not
// collected (yet).
PdfObject MappedCopy(const UnitObjects& out, const PdfObject& value, const ObjectNumberMap& map);

// The numbers of the references in `value` that a copy follows, in the order
// met: a stream's "Length" is skipped, and so is a "Parent" that is a direct
// page-tree node.
void CollectCopiedReferences(const PdfObject& value, std::vector<std::int32_t>& out);

}  // namespace quillet
