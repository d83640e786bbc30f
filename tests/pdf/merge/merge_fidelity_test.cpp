// What makes a merged document usable beyond its drawing: links, pop-up
// notes, named destinations, form fields, bookmarks, page labels and layers.
// Each case is a small generated input pinning one rule, merged after a
// plain two-page file (so page numbers shift) and judged by qpdf (--check,
// and its JSON description for the structure) and by pdftoppm's rendering.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/merge/merge_pdfs.h"
#include "platform/files.h"
#include "platform/utf.h"
#include "qpdf_json.h"
#include "run_command.h"
#include "test_pdf.h"

namespace quillet {
namespace {

using nlohmann::json;
using test::BuildTestPdf;
using test::QpdfJson;
using test::TestObject;

// A content stream drawing one filled square, so that pages can be told apart
// when rendered.
std::string Square(int x, int y, const std::string& colour) {
    const std::string content = colour + " rg " + std::to_string(x) + " " + std::to_string(y) + " 60 60 re f";
    return "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
}

// A page of the usual fixture layout: 200 x 200, its content in `content`,
// then whatever `more` adds to its dictionary.
std::string Page(int content, const std::string& more = "") {
    return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents " + std::to_string(content) + " 0 R " +
           more + " >>";
}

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

// Two pages linking to each other, forward with an explicit destination and
// backward through a GoTo action. qpdf --pages keeps only the backward link
// (its destination page was copied already); the forward one goes nowhere.
// Every link must land on its page, in both copies of the input.
TEST_F(MergeFidelity, LinksForwardAndBackwardLandOnTheirPages) {
    const std::u16string links = Write("links.pdf", BuildTestPdf({
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"},
        {3, Page(5, "/Annots [7 0 R]")},
        {4, Page(6, "/Annots [8 0 R]")},
        {5, Square(20, 20, "0 0 1")},
        {6, Square(120, 120, "1 0 0")},
        {7, "<< /Type /Annot /Subtype /Link /Rect [20 20 80 80] /Dest [4 0 R /XYZ 0 200 0] >>"},
        {8, "<< /Type /Annot /Subtype /Link /Rect [120 120 180 180] /A << /S /GoTo /D [3 0 R /Fit] >> >>"},
    }));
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
    ExpectRenderedAlike(merged, 3, links, 1);
    ExpectRenderedAlike(merged, 6, links, 2);
}

// A note with its pop-up: the pop-up's /Parent is the note, the note's
// /Popup the pop-up, both on the page they were on.
TEST_F(MergeFidelity, PopUpStaysAttachedToItsNote) {
    const std::u16string notes = Write("notes.pdf", BuildTestPdf({
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {3, Page(4, "/Annots [5 0 R 6 0 R]")},
        {4, Square(20, 20, "0 1 0")},
        {5, "<< /Type /Annot /Subtype /Text /Rect [20 150 40 170] /Contents (note) /P 3 0 R /Popup 6 0 R >>"},
        {6, "<< /Type /Annot /Subtype /Popup /Rect [40 100 180 170] /P 3 0 R /Parent 5 0 R >>"},
    }));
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

}  // namespace
}  // namespace quillet
