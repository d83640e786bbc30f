#pragma once
// Small generated inputs that each carry one document feature a merge must
// keep: links, named destinations, form fields, pop-ups, bookmarks, page
// labels, layers, an exact real number. Pages are 200 x 200 and draw a
// square each, so that they can be told apart when rendered.
#include <string>

namespace quillet::test {

// Two pages: page 1 links forward to page 2 (an explicit destination), page
// 2 back to page 1 (a GoTo action).
std::string LinksPdf();

// Two pages and the names "chap" (page 2) and "intro" (page 1) in a
// /Names /Dests tree; page 1 links to "chap" by /Dest, page 2 to "intro" by
// a GoTo action.
std::string NamedDestinationTreePdf();

// Two pages and the name chap (page 1) in the older catalog /Dests
// dictionary; page 2 links to /chap.
std::string NamedDestinationDictionaryPdf();

// One page linking to the name "chap", which the file does not define.
std::string DanglingNameLinkPdf();

// One page with a text field named `name` holding `value`, whose widget is
// the field itself; the form has /DR, /DA and /NeedAppearances.
std::string TextFieldPdf(const std::string& name, const std::string& value);

// One page whose text field "top" reaches its widget through `levels`
// nodes below it, each listing its one kid twice (the first also lists
// "top" again): 2^levels paths to one widget.
std::string SharedKidsFormPdf(int levels);

// One page with the text field `name` holding `value`, whose parent, the
// only field in /Fields, has no name: its full name is `name`.
std::string FieldBelowUnnamedPdf(const std::string& name, const std::string& value);

// One page with the radio group "choice" whose two kids are its widgets.
std::string RadioGroupPdf();

// One page with a note and its pop-up.
std::string PopupPdf();

// Three pages and an outline: A (page 1, open) with A1 (page 2, red, bold)
// and A2 (page 3); B (page 3, closed) with B1 (page 1).
std::string OutlinePdf();

// Three pages labelled i, ii and A-1.
std::string PageLabelsPdf();

// One page drawing a red square in layer L1 and a blue one in layer L2,
// which is hidden: by /OFF, or with `offByBaseState` by a base state of OFF
// with only L1 listed as shown.
std::string LayersPdf(bool offByBaseState);

// Three pages under page-tree nodes that lack their /Type (the root) or
// have a wrong one, the first page without a /Type and its MediaBox
// inherited from such a node.
std::string UntypedPageTreePdf();

// One page drawing a form whose /Matrix scales by 0.001845.
std::string MatrixPdf();

}  // namespace quillet::test
