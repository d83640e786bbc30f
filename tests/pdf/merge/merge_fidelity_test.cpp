// What makes a merged document usable beyond its drawing: links, pop-up
// notes, named destinations, form fields, bookmarks, page labels and layers.
// Each case is a small generated input pinning one rule, merged after a
// plain two-page file (so page numbers shift) and judged by qpdf (--check,
// and its JSON description for the structure) and by pdftoppm's rendering.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "pdf/merge/merge_pdfs.h"
#include "platform/files.h"
#include "platform/utf.h"
#include "feature_fixtures.h"
#include "qpdf_json.h"
#include "run_command.h"
#include "test_pdf.h"

namespace quillet {
namespace {

using nlohmann::json;
using test::QpdfJson;

class MergeFidelity : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakePrivateFolder(TempFolderPath(), u"quillet-fidelity-");
        ASSERT_FALSE(folder.empty());
        prefix = Write("prefix.pdf", test::SimplePdf(2, "prefix"));
    }
    void TearDown() override { RemoveTree(folder); }

    std::u16string Write(const std::string& name, const std::string& bytes) {
        std::u16string path = folder + PathFromNative(name);
        EXPECT_TRUE(WriteFileReplacing(path, bytes));
        return path;
    }

    // Merges the inputs after the two-page prefix; the output must pass qpdf --check.
    std::string Merge(const std::vector<std::u16string>& inputs, MergeResult* resultOut = nullptr) {
        std::vector<std::u16string> all{prefix};
        all.insert(all.end(), inputs.begin(), inputs.end());
        const std::u16string output = folder + u"merged.pdf";
        MergeResult result;
        EXPECT_EQ(MergePdfs(all, {}, output, result), MergeStatus::Ok);
        if (resultOut) *resultOut = result;
        const std::string path = NativePath(output);
        test::CommandResult check = test::RunCommand({"qpdf", "--check", path});
        EXPECT_EQ(check.exitCode, 0) << check.out;
        return path;
    }

    // The merged page renders exactly as the source page.
    void ExpectRenderedAlike(const std::string& merged, int mergedPage, const std::u16string& source, int sourcePage) {
        const std::string expected = test::RenderPage(NativePath(source), sourcePage);
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(test::RenderPage(merged, mergedPage) == expected)
            << "merged page " << mergedPage << " is drawn unlike source page " << sourcePage;
    }

    std::u16string folder;
    std::u16string prefix;
};

// The page numbers (from 1) of the widgets of each field qpdf lists, by the
// field's full name.
std::map<std::string, std::vector<int>> FieldPages(const QpdfJson& pdf) {
    std::map<std::string, std::vector<int>> pages;
    for (const json& field : pdf.Root()["acroform"]["fields"])
        pages[field["fullname"].get<std::string>()].push_back(field["pageposfrom1"].get<int>());
    return pages;
}

// Two pages linking to each other, forward with an explicit destination and
// backward through a GoTo action. qpdf --pages keeps only the backward link
// (its destination page was copied already); the forward one goes nowhere.
// Every link must land on its page, in both copies of the input.
TEST_F(MergeFidelity, LinksForwardAndBackwardLandOnTheirPages) {
    const std::u16string links = Write("links.pdf", test::LinksPdf());
    const std::string merged = Merge({links, links});
    QpdfJson pdf(merged);
    ASSERT_TRUE(pdf.Ok());
    ASSERT_EQ(pdf.PageCount(), 6);
    for (int first : {3, 5}) {
        SCOPED_TRACE("copy starting at page " + std::to_string(first));
        ASSERT_EQ(pdf.Annotations(first).size(), 1u);
        ASSERT_EQ(pdf.Annotations(first + 1).size(), 1u);
        EXPECT_EQ(pdf.LinkPage(pdf.Annotations(first)[0]), first + 1);
        EXPECT_EQ(pdf.LinkPage(pdf.Annotations(first + 1)[0]), first);
    }
    // No page is copied a second time as an object outside the page tree.
    std::string bytes;
    ReadWholeFile(PathFromNative(merged), bytes);
    std::size_t pageObjects = 0;
    for (std::size_t at = bytes.find("/Type /Page "); at != std::string::npos; at = bytes.find("/Type /Page ", at + 1))
        ++pageObjects;
    EXPECT_EQ(pageObjects, 6u);
    // Inputs without names, forms, labels or layers add none of them.
    for (const char* key : {"/Names", "/AcroForm", "/PageLabels", "/OCProperties"})
        EXPECT_FALSE(pdf.Catalog().contains(key)) << key;
    ExpectRenderedAlike(merged, 3, links, 1);
    ExpectRenderedAlike(merged, 6, links, 2);
}

// A note with its pop-up: the pop-up's /Parent is the note, the note's
// /Popup the pop-up, both on the page they were on.
TEST_F(MergeFidelity, PopUpStaysAttachedToItsNote) {
    const std::u16string notes = Write("notes.pdf", test::PopupPdf());
    const std::string merged = Merge({notes, notes});
    QpdfJson pdf(merged);
    ASSERT_TRUE(pdf.Ok());
    for (int page : {3, 4}) {
        SCOPED_TRACE("page " + std::to_string(page));
        const json& annots = pdf.Get(pdf.Root()["pages"][page - 1]["object"], "/Annots");
        ASSERT_EQ(annots.size(), 2u);
        const json& note = pdf.Resolve(annots[0]);
        const json& popup = pdf.Resolve(annots[1]);
        EXPECT_EQ(note["/Popup"], annots[1]);
        EXPECT_EQ(popup["/Parent"], annots[0]);
        EXPECT_EQ(pdf.PageOf(note["/P"]), page);
        EXPECT_EQ(pdf.PageOf(popup["/P"]), page);
    }
}

// The name "chap" in three inputs: a name tree, an old /Dests dictionary,
// the name tree again. Each later use is renamed (chap+2, chap+3), its links
// with it, and every link still lands on its own input's page. qpdf --pages
// writes no named destinations at all, so links by name go nowhere.
TEST_F(MergeFidelity, NamedDestinationsUsedByTwoInputsKeepTheirPages) {
    const std::u16string tree = Write("tree.pdf", test::NamedDestinationTreePdf());
    const std::u16string dictionary = Write("dictionary.pdf", test::NamedDestinationDictionaryPdf());
    const std::string merged = Merge({tree, dictionary, tree});
    QpdfJson pdf(merged);
    ASSERT_TRUE(pdf.Ok());
    // One name tree, sorted, each name once.
    std::vector<std::pair<std::string, int>> names;
    for (const auto& [name, value] : pdf.NamedDestinations()) names.emplace_back(name, pdf.DestinationPage(value));
    EXPECT_EQ(names, (std::vector<std::pair<std::string, int>>{
                         {"u:chap", 4}, {"u:chap+2", 5}, {"u:chap+3", 8}, {"u:intro", 3}, {"u:intro+2", 7}}));
    const std::pair<int, int> links[] = {{3, 4}, {4, 3}, {6, 5}, {7, 8}, {8, 7}};
    for (const auto& [page, target] : links) {
        SCOPED_TRACE("link on page " + std::to_string(page));
        ASSERT_EQ(pdf.Annotations(page).size(), 1u);
        EXPECT_EQ(pdf.LinkPage(pdf.Annotations(page)[0]), target);
    }
    ExpectRenderedAlike(merged, 6, dictionary, 2);
}

// A link to a name its file does not define went nowhere, and still does:
// it must not land on the page an earlier input gives that name.
TEST_F(MergeFidelity, LinkToAnUndefinedNameGoesNowhere) {
    const std::u16string tree = Write("tree.pdf", test::NamedDestinationTreePdf());
    const std::u16string dangling = Write("dangling.pdf", test::DanglingNameLinkPdf());
    const std::string merged = Merge({tree, dangling});
    QpdfJson pdf(merged);
    ASSERT_TRUE(pdf.Ok());
    ASSERT_EQ(pdf.Annotations(5).size(), 1u);
    EXPECT_EQ(pdf.LinkPage(pdf.Annotations(5)[0]), 0);
    EXPECT_EQ(pdf.LinkPage(pdf.Annotations(3)[0]), 4);  // the first input's own link to "chap"
}

// Two forms whose only field has the same name: the later one is renamed,
// so that filling in one file's field does not fill in the other's. The
// form keeps its resources and asks for appearances, as both inputs did.
TEST_F(MergeFidelity, FieldsOfTwoFormsWithOneNameStayApart) {
    const std::u16string anna = Write("anna.pdf", test::TextFieldPdf("name", "Anna"));
    const std::u16string bert = Write("bert.pdf", test::TextFieldPdf("name", "Bert"));
    const std::string merged = Merge({anna, bert});
    QpdfJson pdf(merged);
    ASSERT_TRUE(pdf.Ok());
    EXPECT_TRUE(pdf.Root()["acroform"]["hasacroform"].get<bool>());
    EXPECT_TRUE(pdf.Root()["acroform"]["needappearances"].get<bool>());
    EXPECT_EQ(FieldPages(pdf), (std::map<std::string, std::vector<int>>{{"name", {3}}, {"name+2", {4}}}));
    for (const json& field : pdf.Root()["acroform"]["fields"])
        EXPECT_EQ(field["value"], field["fullname"] == "name" ? "u:Anna" : "u:Bert");
    const json& form = pdf.Get(pdf.Catalog(), "/AcroForm");
    EXPECT_EQ(pdf.Get(form, "/DA"), "u:/Helv 0 Tf 0 g");
    EXPECT_TRUE(pdf.Get(pdf.Get(form, "/DR"), "/Font").contains("/Helv"));
    ExpectRenderedAlike(merged, 3, anna, 1);
    ExpectRenderedAlike(merged, 4, bert, 1);
}

// /NeedAppearances makes viewers redraw every field of the merged file, so
// an input that asks for it without having a field does not set it: the
// other input's field keeps its own appearance.
TEST_F(MergeFidelity, AFormWithoutFieldsAsksForNoAppearances) {
    std::string empty = test::TextFieldPdf("empty", "-");
    empty.replace(empty.find("/Fields [5 0 R]"), 15, "/Fields []     ");
    empty.replace(empty.find("/Annots [5 0 R]"), 15, "               ");
    std::string drawn = test::TextFieldPdf("name", "Anna");
    drawn.replace(drawn.find("/NeedAppearances true"), 21, "                     ");
    const std::u16string emptyForm = Write("empty.pdf", empty);
    const std::u16string drawnForm = Write("drawn.pdf", drawn);
    const std::string merged = Merge({emptyForm, drawnForm});
    QpdfJson pdf(merged);
    ASSERT_TRUE(pdf.Ok());
    EXPECT_FALSE(pdf.Root()["acroform"]["needappearances"].get<bool>());
    EXPECT_EQ(FieldPages(pdf), (std::map<std::string, std::vector<int>>{{"name", {4}}}));
    ExpectRenderedAlike(merged, 4, drawnForm, 1);
}

// Below a top-level field without a name, the first named field is where
// full names begin: two inputs with such a field named "name" still get
// two fields, "name" and "name+2", and the unnamed parents stay as they are.
TEST_F(MergeFidelity, NamesBelowAnUnnamedTopFieldStayApart) {
    const std::u16string anna = Write("anna.pdf", test::FieldBelowUnnamedPdf("name", "Anna"));
    const std::u16string bert = Write("bert.pdf", test::FieldBelowUnnamedPdf("name", "Bert"));
    const std::string merged = Merge({anna, bert});
    QpdfJson pdf(merged);
    ASSERT_TRUE(pdf.Ok());
    EXPECT_EQ(FieldPages(pdf), (std::map<std::string, std::vector<int>>{{"name", {3}}, {"name+2", {4}}}));
    for (const json& field : pdf.Root()["acroform"]["fields"])
        EXPECT_EQ(field["value"], field["fullname"] == "name" ? "u:Anna" : "u:Bert");
    const json& fields = pdf.Get(pdf.Get(pdf.Catalog(), "/AcroForm"), "/Fields");
    ASSERT_EQ(fields.size(), 2u);
    for (const json& top : fields) EXPECT_FALSE(pdf.Resolve(top).contains("/T"));
}

// A radio group whose widgets are its kids stays one field with both
// widgets, in each copy, under its own name.
TEST_F(MergeFidelity, RadioGroupKeepsItsKids) {
    const std::u16string radio = Write("radio.pdf", test::RadioGroupPdf());
    const std::string merged = Merge({radio, radio});
    QpdfJson pdf(merged);
    ASSERT_TRUE(pdf.Ok());
    EXPECT_EQ(FieldPages(pdf), (std::map<std::string, std::vector<int>>{{"choice", {3, 3}}, {"choice+2", {4, 4}}}));
    for (int page : {3, 4}) {
        SCOPED_TRACE("page " + std::to_string(page));
        const std::vector<json> widgets = pdf.Annotations(page);
        ASSERT_EQ(widgets.size(), 2u);
        const json& group = widgets[0]["/Parent"];
        EXPECT_EQ(widgets[1]["/Parent"], group);
        EXPECT_EQ(pdf.Get(group, "/Kids").size(), 2u);
        EXPECT_EQ(pdf.Get(group, "/V"), "/b");
    }
    ExpectRenderedAlike(merged, 4, radio, 1);
}

// A field tree that lists a kid twice at every level (and its top again)
// reaches its one widget by 2^20 paths; viewers that walk it as given stall
// on the whole file (pdftoppm takes minutes). Each field keeps its first
// place only: the merged tree holds every node once, the widget still
// belongs to "top", and the page renders at once.
TEST_F(MergeFidelity, FieldTreeSharingItsKidsHoldsEachFieldOnce) {
    constexpr int kLevels = 20;
    const std::u16string shared = Write("shared.pdf", test::SharedKidsFormPdf(kLevels));
    const std::string merged = Merge({shared});
    QpdfJson pdf(merged);
    ASSERT_TRUE(pdf.Ok());
    EXPECT_EQ(FieldPages(pdf), (std::map<std::string, std::vector<int>>{{"top", {3}}}));
    // Every /Kids from /Fields down, with the number of places each node has.
    std::map<std::string, int> places;
    std::vector<json> stack{pdf.Get(pdf.Get(pdf.Catalog(), "/AcroForm"), "/Fields")[0]};
    while (!stack.empty() && places.size() <= kLevels + 2) {
        const json node = stack.back();
        stack.pop_back();
        if (++places[node.get<std::string>()] > 1) continue;
        for (const json& kid : pdf.Get(pdf.Resolve(node), "/Kids")) stack.push_back(kid);
    }
    EXPECT_EQ(places.size(), static_cast<std::size_t>(kLevels + 2));
    for (const auto& [node, count] : places) EXPECT_EQ(count, 1) << node;
    // Bounded, so that a tree walked as given fails here instead of stalling the suite.
    test::CommandResult render = test::RunCommand({"timeout", "20", "pdftoppm", "-r", "24", "-f", "3", "-l", "3", merged});
    EXPECT_EQ(render.exitCode, 0) << "pdftoppm did not render the merged page in time";
}

// The input's own outline goes beneath its bookmark, which is closed, with
// its structure, titles, colour, flags, targets on the shifted pages and
// open or closed state, the counts as the PDF rules have them. (mutool
// merge keeps the items, but at the top, where nothing tells which file
// they belong to, and opens the closed one; qpdf and pdfunite drop them.)
TEST_F(MergeFidelity, NestedBookmarksKeepStructureAndState) {
    const std::u16string outline = Write("outline.pdf", test::OutlinePdf());
    const std::string merged = Merge({outline});
    QpdfJson pdf(merged);
    ASSERT_TRUE(pdf.Ok());
    const json& top = pdf.Root()["outlines"];
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0]["kids"].size(), 0u);
    const json& input = top[1];
    EXPECT_EQ(input["title"], "outline");
    EXPECT_EQ(input["destpageposfrom1"], 3);
    EXPECT_FALSE(input["open"].get<bool>());
    // title, page, open, kids' titles
    auto item = [](const json& node) {
        std::vector<std::string> kids;
        for (const json& kid : node["kids"]) kids.push_back(kid["title"].get<std::string>());
        return std::make_tuple(node["title"].get<std::string>(), node["destpageposfrom1"].get<int>(),
                               node["open"].get<bool>(), kids);
    };
    ASSERT_EQ(input["kids"].size(), 2u);
    const json& a = input["kids"][0];
    const json& b = input["kids"][1];
    EXPECT_EQ(item(a), std::make_tuple(std::string("A"), 3, true, std::vector<std::string>{"A1", "A2"}));
    EXPECT_EQ(item(b), std::make_tuple(std::string("B"), 5, false, std::vector<std::string>{"B1"}));
    EXPECT_EQ(a["kids"][0]["destpageposfrom1"], 4);
    EXPECT_EQ(a["kids"][1]["destpageposfrom1"], 5);  // through its GoTo action
    EXPECT_EQ(b["kids"][0]["destpageposfrom1"], 3);
    // Counts: the closed bookmark would show A, A1, A2 and B; A shows its
    // two kids; B would show one.
    EXPECT_EQ(pdf.Resolve(input["object"])["/Count"], -4);
    EXPECT_EQ(pdf.Resolve(a["object"])["/Count"], 2);
    EXPECT_EQ(pdf.Resolve(b["object"])["/Count"], -1);
    EXPECT_EQ(pdf.Get(pdf.Catalog(), "/Outlines")["/Count"], 2);
    const json& a1 = pdf.Resolve(a["kids"][0]["object"]);
    EXPECT_EQ(a1["/C"], json::array({1, 0, 0}));
    EXPECT_EQ(a1["/F"], 2);
}

// Page labels on the second input only. The pages before it count on in
// decimal, so that the second input's labels do not run over them. (qpdf
// gives those pages labels without a style, which viewers show as empty.)
TEST_F(MergeFidelity, PageLabelsOnTheSecondInputOnly) {
    const std::u16string plain = Write("plain.pdf", test::SimplePdf(2, "plain"));
    const std::u16string labelled = Write("labelled.pdf", test::PageLabelsPdf());
    const std::string merged = Merge({plain, labelled});
    QpdfJson pdf(merged);
    ASSERT_TRUE(pdf.Ok());
    ASSERT_EQ(pdf.PageCount(), 7);
    const json decimal = {{"/S", "/D"}};
    std::vector<json> expected;
    for (int n = 1; n <= 4; ++n) expected.push_back({{"/S", "/D"}, {"/St", n}});
    expected.push_back({{"/S", "/r"}, {"/St", 1}});
    expected.push_back({{"/S", "/r"}, {"/St", 2}});
    expected.push_back({{"/S", "/D"}, {"/P", "u:A-"}, {"/St", 1}});
    for (int page = 1; page <= 7; ++page)
        EXPECT_EQ(pdf.Root()["pages"][page - 1]["label"], expected[static_cast<std::size_t>(page - 1)])
            << "page " << page;
}

// A layer hidden in its input stays hidden, whether /OFF lists it or a base
// state of OFF leaves it out of /ON: the pages render as their sources do.
// (pdfunite keeps the first input's layers only.)
TEST_F(MergeFidelity, HiddenLayersStayHidden) {
    const std::u16string listed = Write("listed.pdf", test::LayersPdf(false));
    const std::u16string base = Write("base.pdf", test::LayersPdf(true));
    const std::string merged = Merge({listed, base});
    QpdfJson pdf(merged);
    ASSERT_TRUE(pdf.Ok());
    const json& properties = pdf.Get(pdf.Catalog(), "/OCProperties");
    ASSERT_EQ(pdf.Get(properties, "/OCGs").size(), 4u);
    const json& config = pdf.Get(properties, "/D");
    std::vector<std::string> hidden;
    for (const json& group : pdf.Get(config, "/OFF")) hidden.push_back(pdf.Resolve(group)["/Name"]);
    EXPECT_EQ(hidden, (std::vector<std::string>{"u:L2", "u:L2"}));
    EXPECT_EQ(pdf.Get(config, "/Order").size(), 4u);
    ExpectRenderedAlike(merged, 3, listed, 1);
    ExpectRenderedAlike(merged, 4, base, 1);
    // The fixture does hide something: with nothing listed as hidden, the
    // page looks otherwise.
    std::string shown = test::LayersPdf(false);
    shown.replace(shown.find("/OFF [6 0 R]"), 12, "/OFF []     ");
    EXPECT_NE(test::RenderPage(NativePath(Write("shown.pdf", shown)), 1), test::RenderPage(NativePath(listed), 1));
}

// Page-tree nodes without their /Type, or with a wrong one, are walked by
// their /Kids as qpdf and viewers walk them: every page is merged, in order,
// drawn as in the source.
TEST_F(MergeFidelity, PageTreeNodesWithoutTheirTypeGiveAllPages) {
    const std::u16string untyped = Write("untyped.pdf", test::UntypedPageTreePdf());
    test::CommandResult count = test::RunCommand({"qpdf", "--show-npages", NativePath(untyped)});
    ASSERT_TRUE(count.exitCode == 0 || count.exitCode == 3) << count.out;
    const int qpdfPages = std::atoi(count.out.c_str());
    EXPECT_EQ(qpdfPages, 3);
    MergeResult result;
    const std::string merged = Merge({untyped}, &result);
    EXPECT_EQ(result.pageCount, 2 + qpdfPages);
    EXPECT_TRUE(result.incompleteFiles.empty());
    for (int page = 1; page <= qpdfPages; ++page) ExpectRenderedAlike(merged, 2 + page, untyped, page);
}

// A form's /Matrix of 0.001845 is written exactly (five decimals made it
// 0.00185 and the drawing 0.27 % larger).
TEST_F(MergeFidelity, RealNumbersAreWrittenExactly) {
    const std::u16string matrix = Write("matrix.pdf", test::MatrixPdf());
    const std::string merged = Merge({matrix});
    QpdfJson pdf(merged);
    ASSERT_TRUE(pdf.Ok());
    const json& form = pdf.Get(pdf.Get(pdf.Get(pdf.Root()["pages"][2]["object"], "/Resources"), "/XObject"), "/Fm");
    EXPECT_EQ(form["/Matrix"], json::array({0.001845, 0, 0, 0.001845, 0, 0}));
    std::string bytes;
    ReadWholeFile(PathFromNative(merged), bytes);
    EXPECT_NE(bytes.find("/Matrix [0.001845 0 0 0.001845 0 0]"), std::string::npos);
    ExpectRenderedAlike(merged, 3, matrix, 1);
}

}  // namespace
}  // namespace quillet
