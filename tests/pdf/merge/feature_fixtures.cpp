/*
 * Builds small PDFs as strings, each around one document feature such as links, form fields,
 * outlines or layers. Each public function hands numbered object bodies to BuildTestPdf, with
 * Stream, Square and Page writing the repeated ones. Object 1 is the catalog and object 2 the root
 * of the page tree throughout. References are plain text, so renumbering an object means changing
 * each "n 0 R" that names it. Where a file has several pages, their squares differ in place and
 * colour, so a page can be recognised after it has been moved.
 */
#include "feature_fixtures.h"

#include <vector>

#include "test_pdf.h"

namespace quillet::test {
namespace {

std::string Stream(const std::string& dictionary, const std::string& content) {
    // /Length counts the content alone, not the line break before endstream. Square(20, 20, "0 0
    // 1") makes "0 0 1 rg 20 20 60 60 re f", so its /Length is 25.
    return "<< " + dictionary + " /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
           "\nendstream";
}

// Here x and y are the lower left corner: 20, 20 fills the area up to 80, 80, which is the /Rect
// [20 20 80 80] of the link placed over it in LinksPdf.
std::string Square(int x, int y, const std::string& colour) {
    return Stream("", colour + " rg " + std::to_string(x) + " " + std::to_string(y) + " 60 60 re f");
}

// The parent is fixed at object 2, so this suits only direct children of the root. Further
// entries, such as /Annots or /Resources, go in through more as raw dictionary text.
std::string Page(int content, const std::string& more = "") {
    return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents " + std::to_string(content) + " 0 R " +
           more + " >>";
}

const char kHelvetica[] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

}  // namespace

// The two links cross: the first page reaches the second through a direct /Dest, the second
// reaches the first through a /GoTo action. Taking either page alone leaves its link's target
// behind.
std::string LinksPdf() {
    return BuildTestPdf({
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"},
        {3, Page(5, "/Annots [7 0 R]")},
        {4, Page(6, "/Annots [8 0 R]")},
        {5, Square(20, 20, "0 0 1")},
        {6, Square(120, 120, "1 0 0")},
        {7, "<< /Type /Annot /Subtype /Link /Rect [20 20 80 80] /Dest [4 0 R /XYZ 0 200 0] >>"},
        {8, "<< /Type /Annot /Subtype /Link /Rect [120 120 180 180] /A << /S /GoTo /D [3 0 R /Fit] >> >>"},
    });
}

// Nodes can be told apart only by their structure: the root and leaf 5 have no /Type, and node 3
// has /Kids under a type that is not /Pages. Leaves 5 and 6 also inherit their /MediaBox from node
// 3. The page order is 5, 6, 4, hence the root's /Count of 3.
std::string UntypedPageTreePdf() {
    return BuildTestPdf({
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Kids [3 0 R 4 0 R] /Count 3 >>"},
        {3, "<< /Type /Page# /Parent 2 0 R /Kids [5 0 R 6 0 R] /Count 2 /MediaBox [0 0 200 200] >>"},
        {4, Page(9)},
        {5, "<< /Parent 3 0 R /Contents 7 0 R >>"},
        {6, "<< /Type /Page /Parent 3 0 R /Contents 8 0 R >>"},
        {7, Square(20, 20, "0 0 1")},
        {8, Square(120, 20, "1 0 0")},
        {9, Square(70, 120, "0 1 0")},
    });
}

// Both forms of a name tree value occur: chap leads to object 10, a dictionary with the target
// under /D, while intro holds its array directly. The keys have to stay sorted, since readers may
// search a name tree by order.
std::string NamedDestinationTreePdf() {
    return BuildTestPdf({
        {1, "<< /Type /Catalog /Pages 2 0 R /Names << /Dests 9 0 R >> >>"},
        {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"},
        {3, Page(5, "/Annots [7 0 R]")},
        {4, Page(6, "/Annots [8 0 R]")},
        {5, Square(20, 20, "0 1 1")},
        {6, Square(120, 120, "1 1 0")},
        {7, "<< /Type /Annot /Subtype /Link /Rect [20 20 80 80] /Dest (chap) >>"},
        {8, "<< /Type /Annot /Subtype /Link /Rect [120 120 180 180] /A << /S /GoTo /D (intro) >> >>"},
        {9, "<< /Names [(chap) 10 0 R (intro) [3 0 R /Fit]] >>"},
        {10, "<< /D [4 0 R /XYZ 0 200 0] >>"},
    });
}

// Here the names are keys of a /Dests dictionary in the catalog, and the link uses the name /chap,
// not a string. It leads to the first page, while chap in NamedDestinationTreePdf leads to the
// second, so the two files together give one name two meanings.
std::string NamedDestinationDictionaryPdf() {
    return BuildTestPdf({
        {1, "<< /Type /Catalog /Pages 2 0 R /Dests << /chap [3 0 R /Fit] >> >>"},
        {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"},
        {3, Page(5)},
        {4, Page(6, "/Annots [7 0 R]")},
        {5, Square(20, 120, "1 0 1")},
        {6, Square(120, 20, "0.5 0.5 0")},
        {7, "<< /Type /Annot /Subtype /Link /Rect [120 20 180 80] /Dest /chap >>"},
    });
}

// The catalog has neither /Names nor /Dests, so chap leads nowhere. Merged with a file that
// defines chap, the link would gain a target if names were matched across files.
std::string DanglingNameLinkPdf() {
    return BuildTestPdf({
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {3, Page(4, "/Annots [5 0 R]")},
        {4, Square(70, 70, "0 0 0")},
        {5, "<< /Type /Annot /Subtype /Link /Rect [70 70 130 130] /Dest (chap) >>"},
    });
}

// Field and widget share object 5. Name and value go unescaped into PDF literal strings, so a
// caller must not pass unbalanced parentheses or stray backslashes. The /Rect is 160 by 25, the
// same size as the appearance's /BBox, so the text is not scaled.
std::string TextFieldPdf(const std::string& name, const std::string& value) {
    const std::string appearance = "/Tx BMC BT /Helv 12 Tf 0 g 4 6 Td (" + value + ") Tj ET EMC";
    return BuildTestPdf({
        {1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] /DR << /Font << /Helv 6 0 R >> >> "
            "/DA (/Helv 0 Tf 0 g) /NeedAppearances true >> >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {3, Page(4, "/Annots [5 0 R]")},
        {4, Square(20, 20, "0.8 0.8 0.8")},
        {5, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (" + name + ") /V (" + value +
                ") /Rect [20 150 180 175] /P 3 0 R /AP << /N 7 0 R >> >>"},
        {6, kHelvetica},
        {7, Stream("/Type /XObject /Subtype /Form /BBox [0 0 160 25] /Resources << /Font << /Helv 6 0 R >> >>",
                   appearance)},
    });
}

// The parent field gives the type but no /T, so the full name is that of the child alone, with no
// leading dot. The child in turn has no /FT and must inherit it.
std::string FieldBelowUnnamedPdf(const std::string& name, const std::string& value) {
    return BuildTestPdf({
        {1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] >> >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {3, Page(4, "/Annots [6 0 R]")},
        {4, Square(20, 20, "0 0.6 0.6")},
        {5, "<< /FT /Tx /Kids [6 0 R] >>"},
        {6, "<< /Type /Annot /Subtype /Widget /Parent 5 0 R /T (" + name + ") /V (" + value +
                ") /Rect [20 150 180 175] /P 3 0 R >>"},
    });
}

// Builds a field tree whose paths double at each step, because each node lists its child twice.
// With levels 2, objects 5, 6 and 7 lead to widget 8 along 2 * 2 * 2 = 8 paths, and 30 levels give
// 2^31 paths from only 36 objects. A walk has to remember the nodes it has seen. levels must not
// be negative, or the widget's number would collide with a fixed object.
std::string SharedKidsFormPdf(int levels) {
    const int widget = 6 + levels;
    auto ref = [](int number) { return std::to_string(number) + " 0 R"; };
    std::vector<TestObject> objects = {
        {1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] >> >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {3, Page(4, "/Annots [" + ref(widget) + "]")},
        {4, Square(20, 20, "0 0 1")},
        {5, "<< /FT /Tx /T (top) /V (x) /Kids [6 0 R 6 0 R] >>"},
    };
    // Node 6 also lists object 5, its own parent, which closes a cycle. With levels 0 the loop
    // adds nothing, and object 5 points straight at the widget.
    for (int node = 6; node < widget; ++node)
        objects.push_back({node, "<< /Parent " + ref(node - 1) + " /Kids [" + ref(node + 1) + " " + ref(node + 1) +
                                     (node == 6 ? " 5 0 R" : "") + "] >>"});
    objects.push_back({widget, "<< /Type /Annot /Subtype /Widget /Parent " + ref(widget - 1) +
                                   " /Rect [20 150 180 175] /P 3 0 R >>"});
    return BuildTestPdf(objects);
}

// The field's /V and the widgets' /AS have to agree: /b is chosen, so widget 7 shows /b and widget
// 6 shows /Off. Each widget's on state has its own name, but both draw it with stream 8, so the
// choice cannot be read from the drawing alone.
std::string RadioGroupPdf() {
    return BuildTestPdf({
        {1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] >> >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {3, Page(4, "/Annots [6 0 R 7 0 R]")},
        {4, Square(120, 20, "0 0.5 0")},
        {5, "<< /FT /Btn /Ff 49152 /T (choice) /V /b /Kids [6 0 R 7 0 R] >>"},
        {6, "<< /Type /Annot /Subtype /Widget /Parent 5 0 R /Rect [20 150 40 170] /P 3 0 R /AS /Off "
            "/AP << /N << /a 8 0 R /Off 9 0 R >> >> >>"},
        {7, "<< /Type /Annot /Subtype /Widget /Parent 5 0 R /Rect [60 150 80 170] /P 3 0 R /AS /b "
            "/AP << /N << /b 8 0 R /Off 9 0 R >> >> >>"},
        {8, Stream("/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "0 g 5 5 10 10 re f")},
        {9, Stream("/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "0 G 1 1 18 18 re S")},
    });
}

// The note and its popup refer to each other through /Popup and /Parent, so copying them means
// following a cycle and keeping both references on the copies.
std::string PopupPdf() {
    return BuildTestPdf({
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {3, Page(4, "/Annots [5 0 R 6 0 R]")},
        {4, Square(20, 20, "0 1 0")},
        {5, "<< /Type /Annot /Subtype /Text /Rect [20 150 40 170] /Contents (note) /P 3 0 R /Popup 6 0 R >>"},
        {6, "<< /Type /Annot /Subtype /Popup /Rect [40 100 180 170] /P 3 0 R /Parent 5 0 R >>"},
    });
}

// Sibling and parent references have to stay consistent in both directions. A has a positive
// /Count and is open; B has -1, so its one child is hidden until B is opened. Targets come as
// /Dest and as an action, and B1 leads back to the first page, so outline order is not page order.
std::string OutlinePdf() {
    return BuildTestPdf({
        {1, "<< /Type /Catalog /Pages 2 0 R /Outlines 9 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>"},
        {3, Page(6)},
        {4, Page(7)},
        {5, Page(8)},
        {6, Square(20, 20, "1 0 0")},
        {7, Square(70, 70, "0 1 0")},
        {8, Square(120, 120, "0 0 1")},
        {9, "<< /Type /Outlines /First 10 0 R /Last 13 0 R /Count 3 >>"},
        {10, "<< /Title (A) /Parent 9 0 R /Next 13 0 R /First 11 0 R /Last 12 0 R /Count 2 /Dest [3 0 R /Fit] >>"},
        {11, "<< /Title (A1) /Parent 10 0 R /Next 12 0 R /Dest [4 0 R /XYZ 0 200 0] /C [1 0 0] /F 2 >>"},
        {12, "<< /Title (A2) /Parent 10 0 R /Prev 11 0 R /A << /S /GoTo /D [5 0 R /Fit] >> >>"},
        {13, "<< /Title (B) /Parent 9 0 R /Prev 10 0 R /First 14 0 R /Last 14 0 R /Count -1 /Dest [5 0 R /Fit] >>"},
        {14, "<< /Title (B1) /Parent 13 0 R /Dest [3 0 R /Fit] >>"},
    });
}

// The keys in /Nums are page indexes from zero. Pages 0 and 1 read i and ii; the range starting at
// 2 takes its prefix and start value from object 9, so the third page reads A-1.
std::string PageLabelsPdf() {
    return BuildTestPdf({
        {1, "<< /Type /Catalog /Pages 2 0 R /PageLabels << /Nums [0 << /S /r >> 2 9 0 R] >> >>"},
        {2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>"},
        {3, Page(6)},
        {4, Page(7)},
        {5, Page(8)},
        {6, Square(20, 120, "1 0.5 0")},
        {7, Square(70, 70, "0.5 1 0")},
        {8, Square(120, 20, "0 0.5 1")},
        {9, "<< /S /D /P (A-) /St 1 >>"},
    });
}

std::string LayersPdf(bool offByBaseState) {
    // Both settings show L1 and hide L2, by opposite routes: one turns everything off and lists L1
    // as on, the other relies on the default of on and lists L2 as off. A reader that ignores
    // /BaseState would show both squares in the first case.
    const std::string config = offByBaseState ? "<< /BaseState /OFF /ON [5 0 R] /Order [5 0 R 6 0 R] >>"
                                              : "<< /OFF [6 0 R] /Order [5 0 R 6 0 R] >>";
    return BuildTestPdf({
        {1, "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [5 0 R 6 0 R] /D " + config + " >> >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {3, Page(4, "/Resources << /Properties << /L1 5 0 R /L2 6 0 R >> >>")},
        {4, Stream("", "/OC /L1 BDC 1 0 0 rg 20 20 60 60 re f EMC /OC /L2 BDC 0 0 1 rg 120 120 60 60 re f EMC")},
        {5, "<< /Type /OCG /Name (L1) >>"},
        {6, "<< /Type /OCG /Name (L2) >>"},
    });
}

std::string MatrixPdf() {
    return BuildTestPdf({
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {3, Page(4, "/Resources << /XObject << /Fm 5 0 R >> >>")},
        {4, Stream("", "q 1 0 0 1 7.5 7.5 cm /Fm Do Q")},
        {5, Stream("/Type /XObject /Subtype /Form /BBox [0 0 100000 100000] /Matrix [0.001845 0 0 0.001845 0 0]",
                   "0 0 0.6 rg 0 0 100000 100000 re f")},
    });
}

}  // namespace quillet::test
