#include "pdf/merge/page_collection.h"

#include <gtest/gtest.h>

#include <string>

#include "pdf/merge/combine_stage.h"
#include "platform/utf.h"
#include "test_pdf.h"

namespace quillet {
namespace {

using test::BuildTestPdf;
using test::ObjectBody;
using test::TestObject;

struct Collected {
    bool found = false;
    std::string written;                // the objects the merger wrote
    std::vector<std::string> pages;     // the output page bodies, in page order
    std::vector<std::u16string> log;
    bool incomplete = false;
};

Collected Collect(const std::string& file) {
    Collected result;
    PdfDocument document;
    EXPECT_TRUE(document.OpenBytes(file)) << ToUtf8(document.Error());
    MergeUnit unit;
    unit.path = u"in.pdf";
    result.found = CollectDocumentPages(unit, document);
    result.log = unit.log.Lines();
    result.incomplete = unit.incomplete;
    PdfMerger merger;
    MergeLog log;
    unit.outcome = MergeUnit::Outcome::Pages;
    CombineUnit(merger, unit, log);
    merger.objects.AppendTo(result.written);
    // Object i + 3 runs from offsets[i] to the next offset: "N 0 obj\n", body, "\nendobj\n".
    const std::vector<std::int64_t>& offsets = merger.objects.Offsets();
    for (std::int32_t kid : merger.kids) {
        std::size_t i = static_cast<std::size_t>(kid - 3);
        std::size_t start = static_cast<std::size_t>(offsets[i]);
        std::size_t end = i + 1 < offsets.size() ? static_cast<std::size_t>(offsets[i + 1]) : result.written.size();
        std::size_t body = result.written.find('\n', start) + 1;
        result.pages.push_back(result.written.substr(body, end - 8 - body));
    }
    return result;
}

Collected Collect(const std::vector<TestObject>& objects, std::string_view trailer = "/Root 1 0 R") {
    return Collect(BuildTestPdf(objects, trailer));
}

TEST(CollectPages, InheritsAttributesInKeyOrderAfterThePagesOwnEntries) {
    Collected c = Collect({
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /MediaBox [0 0 10 10] /Rotate 90 /Resources 6 0 R >>"},
        {3, "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R << /Type /Page /CropBox [1 1 2 2] >>] /MediaBox [0 0 20 20] >>"},
        {4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 30 30] /Contents 7 0 R >>"},
        {5, "<< /Type /Page /Parent 3 0 R >>"},
        {6, "<< /Font << >> >>"},
        {7, "<< /Length 1 >>\nstream\nq\nendstream"},
    });
    ASSERT_TRUE(c.found);
    ASSERT_EQ(c.pages.size(), 3u);
    // The shared Resources object is numbered with the first page that needs it.
    EXPECT_EQ(c.pages[0], "<</Type /Page /MediaBox [0 0 20 20] /Resources 3 0 R /Rotate 90 /Parent 2 0 R >>");
    EXPECT_EQ(c.pages[1], "<</Type /Page /CropBox [1 1 2 2] /MediaBox [0 0 20 20] /Resources 3 0 R /Rotate 90 /Parent 2 0 R >>");
    EXPECT_EQ(c.pages[2], "<</Type /Page /MediaBox [0 0 30 30] /Contents 6 0 R /Resources 3 0 R /Rotate 90 /Parent 2 0 R >>");
    EXPECT_EQ(ObjectBody("\n" + c.written, 3), "<</Font <<>> >>");
    EXPECT_TRUE(c.log.empty());
}

TEST(CollectPages, WhatCountsAsAPage) {
    Collected c = Collect({
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 3 0 R 8 0 R 9 0 R 10 0 R] >>"},
        {3, "<< /Type /Pages /Count 0 >>"},                     // Pages without Kids
        {4, "<< /Parent 2 0 R /Parent 9 0 R /Marker 1 >>"},      // no Type, two Parent entries
        {5, "<< /Type 7 /Marker 2 >>"},                         // Type that is not a name
        {6, "<< /Type /Pages /Kids 7 0 R >>"},                  // Kids not an array: nothing, siblings go on
        {7, "(not an array)"},
        {8, "[1 2]"},                                           // not a dictionary
        // A page written as a stream, as some writers do (qpdf takes it);
        // its annotation points back at it.
        {9, "<< /Type /Page /Marker 3 /Annots [<< /P 9 0 R >>] /Length 4 /Filter /FlateDecode >>\n"
            "stream\nxxxx\nendstream"},
        {10, "<< /Marker 4 /Length 1 >>\nstream\nq\nendstream"},  // any other stream is no page
    });
    ASSERT_TRUE(c.found);
    ASSERT_EQ(c.pages.size(), 5u);
    // Each is written as a page: other readers want /Type /Page.
    EXPECT_EQ(c.pages[0], "<</Type /Page /Count 0 /Parent 2 0 R >>");
    EXPECT_EQ(c.pages[1], "<</Type /Page /Marker 1 /Parent 2 0 R >>");
    EXPECT_EQ(c.pages[2], "<</Type /Page /Marker 2 /Parent 2 0 R >>");
    // A page listed twice is collected twice.
    EXPECT_EQ(c.pages[3], c.pages[0]);
    // The stream page becomes a dictionary without its data's entries.
    EXPECT_EQ(c.pages[4], "<</Type /Page /Marker 3 /Annots [<</P 7 0 R >>] /Parent 2 0 R >>");
    EXPECT_EQ(c.written.find("xxxx"), std::string::npos);
    EXPECT_EQ(c.written.find("Marker 4"), std::string::npos);
}

// Nodes whose /Type is missing or wrong are taken by their /Kids, as viewers
// take them: a dictionary with /Kids is a node unless its /Type is /Page,
// and one without /Kids is a page. Attributes are inherited through such
// nodes as through any other.
TEST(CollectPages, NodesWithoutTheirTypeAreTakenByTheirKids) {
    Collected c = Collect({
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Kids [3 0 R 4 0 R 6 0 R] /Count 3 /Rotate 90 >>"},           // no Type
        {3, "<< /Type /Catalog /Kids [5 0 R] /MediaBox [0 0 5 5] /Count 1 >>"},  // a wrong Type
        {4, "<< /Marker 4 >>"},                                                // no Type, no Kids: a page
        {5, "<< /Type /Page /Marker 5 /Up 3 0 R >>"},
        {6, "<< /Type /Page /Kids [5 0 R] /Marker 6 >>"},                      // a page that has Kids
    });
    ASSERT_TRUE(c.found);
    ASSERT_EQ(c.pages.size(), 3u);
    EXPECT_FALSE(c.incomplete);
    EXPECT_TRUE(c.log.empty());
    // A reference to a node is null, whatever its Type; one to a page goes to the page.
    EXPECT_EQ(c.pages[0], "<</Type /Page /Marker 5 /Up null /MediaBox [0 0 5 5] /Rotate 90 /Parent 2 0 R >>");
    EXPECT_EQ(c.pages[1], "<</Type /Page /Marker 4 /Rotate 90 /Parent 2 0 R >>");
    EXPECT_EQ(c.pages[2], "<</Type /Page /Kids [3 0 R] /Marker 6 /Rotate 90 /Parent 2 0 R >>");
}

// References from copied material to pages of the same input go to those
// pages in the output, forward and backward; a page outside the tree and a
// page-tree node are never copied as ordinary objects: references to them are
// null. The walk itself goes on over the tree unchanged.
TEST(CollectPages, ReferencesToPagesGoToTheCollectedPages) {
    Collected c = Collect({
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] >>"},
        {3, "<< /Type /Page /Parent 2 0 R /Annots [6 0 R << /P 4 0 R >>] /Tree 2 0 R /Outside 5 0 R >>"},
        {4, "<< /Type /Page /Parent 2 0 R /Annots [<< /P 4 0 R /Dest [3 0 R /Fit] >>] >>"},
        {5, "<< /Type /Page /Marker 5 >>"},
        {6, "<< /Subtype /Link /P 3 0 R /Dest [4 0 R /XYZ 0 0 0] >>"},
    });
    ASSERT_EQ(c.pages.size(), 2u);
    // Output 3 is the link annotation, 4 and 5 the pages.
    EXPECT_EQ(ObjectBody("\n" + c.written, 3), "<</Subtype /Link /P 4 0 R /Dest [5 0 R /XYZ 0 0 0] >>");
    EXPECT_EQ(c.pages[0], "<</Type /Page /Annots [3 0 R <</P 5 0 R >>] /Tree null /Outside null /Parent 2 0 R >>");
    EXPECT_EQ(c.pages[1], "<</Type /Page /Annots [<</P 5 0 R /Dest [4 0 R /Fit] >>] /Parent 2 0 R >>");
    EXPECT_EQ(c.written.find("Marker"), std::string::npos);
}

TEST(CollectPages, TrailerWithoutRootFindsTheCatalog) {
    Collected c = Collect({{1, "<< /Type /Pages /Kids [3 0 R] >>"},
                           {2, "<< /Type /Catalog /Pages 1 0 R >>"},
                           {3, "<< /Type /Page >>"}},
                          "");
    EXPECT_TRUE(c.found);
    EXPECT_EQ(c.pages.size(), 1u);
    EXPECT_TRUE(c.log.empty());
}

TEST(CollectPages, CyclesInKidsStop) {
    // 2 -> 3 -> 2 and a self-listing node; the page 4 is still found once.
    Collected c = Collect({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                           {2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] >>"},
                           {3, "<< /Type /Pages /Kids [2 0 R] >>"},
                           {4, "<< /Type /Page >>"},
                           {5, "<< /Type /Pages /Kids [5 0 R 6 0 R] >>"},
                           {6, "5 0 R"}});
    EXPECT_TRUE(c.found);
    EXPECT_EQ(c.pages.size(), 1u);
}

TEST(CollectPages, DeepTreeWithoutCyclesIsWalkedWhole) {
    const int depth = 20000;
    std::vector<TestObject> objects = {{1, "<< /Type /Catalog /Pages 2 0 R >>"}};
    for (int n = 2; n < depth; ++n)
        objects.push_back({n, "<< /Type /Pages /Kids [" + std::to_string(n + 1) + " 0 R] >>"});
    objects.push_back({depth, "<< /Type /Page >>"});
    objects[1].body = "<< /Type /Pages /Kids [3 0 R] /Rotate 180 >>";
    Collected c = Collect(objects);
    ASSERT_EQ(c.pages.size(), 1u);
    EXPECT_EQ(c.pages[0], "<</Type /Page /Rotate 180 /Parent 2 0 R >>");
}

TEST(CollectPages, SharedSubtreesCannotExpandWithoutBound) {
    // Each level lists the next one twice: 2^60 pages if walked out.
    std::vector<TestObject> objects = {{1, "<< /Type /Catalog /Pages 2 0 R >>"}};
    for (int n = 2; n < 62; ++n)
        objects.push_back({n, "<< /Type /Pages /Kids [" + std::to_string(n + 1) + " 0 R " + std::to_string(n + 1) + " 0 R] >>"});
    objects.push_back({62, "<< /Type /Page >>"});
    Collected c = Collect(objects);
    EXPECT_TRUE(c.found);
    EXPECT_GT(c.pages.size(), 1000u);
    EXPECT_LT(c.pages.size(), 1100000u);
}

// Pages and nodes listed over and over cannot make the walk's work grow
// with the product of their size and their count.
TEST(CollectPages, RepeatedLargeNodesAreBounded) {
    std::string junk, keys, kids;
    for (int i = 0; i < 20000; ++i) {
        junk += std::to_string(i) + " ";
        keys += "/K" + std::to_string(i) + " 1 ";
        kids += "3 0 R ";
    }
    const struct {
        const char* name;
        std::string node;
    } cases[] = {
        {"a page with a large array", "<< /Type /Page /Junk [" + junk + "] >>"},
        {"a page with many keys", "<< /Type /Page " + keys + ">>"},
        {"an empty node with many keys", "<< /Type /Pages /Kids [] " + keys + ">>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PdfDocument document;
        ASSERT_TRUE(document.OpenBytes(BuildTestPdf({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                                     {2, "<< /Type /Pages /Kids [" + kids + "] >>"},
                                                     {3, c.node}})));
        MergeUnit unit;
        CollectDocumentPages(unit, document);
        EXPECT_LT(unit.pages.size(), 20000u);
        EXPECT_LT(unit.objects.TextSize(), 80u << 20);
    }
}

std::u16string Line(const char16_t* format, std::initializer_list<FormatArg> args) {
    return FormatBounded(2047, format, args);
}

TEST(CollectPages, EmptyKidsRunsTheFallbacks) {
    // The tree has no page; the scan for page objects finds the orphan 5,
    // then 3 (a page written as a stream).
    Collected c = Collect({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                           {2, "<< /Type /Pages /Kids [] /MediaBox [0 0 5 5] >>"},
                           {5, "<< /Type /Page /Contents 6 0 R >>"},
                           {3, "<< /Type /Page /Parent 2 0 R /Length 1 >>\nstream\nx\nendstream"},
                           {6, "(c)"}});
    ASSERT_TRUE(c.found);
    ASSERT_EQ(c.pages.size(), 2u);
    EXPECT_TRUE(c.incomplete);
    // Ascending object numbers; what the /Parent chain holds is inherited.
    EXPECT_EQ(c.pages[0], "<</Type /Page /MediaBox [0 0 5 5] /Parent 2 0 R >>");
    EXPECT_EQ(c.pages[1], "<</Type /Page /Contents 4 0 R /Parent 2 0 R >>");
    EXPECT_EQ(c.log, (std::vector<std::u16string>{
                         Line(u"[PdfMerger] 常规路径未取到页面: %s 原因=%s xref条目=%d\n", {u"in.pdf", u"收集到0页; ", 5}),
                         Line(u"[PdfMerger] 直接扫描页面对象取到 %d 页: %s\n", {2, u"in.pdf"})}));
}

// A branch that fails (here a kid that does not exist) leaves the tree
// with fewer pages than its root declares: merged, but noted as incomplete.
TEST(CollectPages, FewerPagesThanDeclaredAreNoted) {
    Collected c = Collect({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                           {2, "<< /Type /Pages /Kids [3 0 R 9 0 R 4 0 R] /Count 3 >>"},
                           {3, "<< /Type /Page >>"},
                           {4, "<< /Type /Page >>"}});
    ASSERT_TRUE(c.found);
    EXPECT_EQ(c.pages.size(), 2u);
    EXPECT_TRUE(c.incomplete);
    EXPECT_EQ(c.log, std::vector<std::u16string>{
                         Line(u"[PdfMerger] 页面树只取到 %d 页，少于它声明的 %d 页: %s\n", {2, 3, u"in.pdf"})});

    // A tree that gives what it declares, or more, passes as complete.
    for (const char* count : {"2", "1"}) {
        Collected whole = Collect({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                   {2, std::string("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count ") + count + " >>"},
                                   {3, "<< /Type /Page >>"},
                                   {4, "<< /Type /Page >>"}});
        EXPECT_FALSE(whole.incomplete) << count;
        EXPECT_TRUE(whole.log.empty()) << count;
    }
}

TEST(CollectPages, ReasonTextsOfFailedAttempts) {
    const struct {
        const char* name;
        std::vector<TestObject> objects;
        std::string trailer;
        const char16_t* firstReason;  // after the regular walk
        const char16_t* fullReason;   // after both fallbacks
    } cases[] = {
        {"catalog unresolvable before and after the rebuild",
         {{1, "<< /Type /Pages /Kids [] >>"}}, "/Root 9 0 R",
         u"Catalog解引用失败; 收集到0页; ", u"Catalog解引用失败; 收集到0页; 重建后:Catalog解引用失败; "},
        {"no Root and no catalog",
         {{1, "<< /Type /Pages /Kids [] >>"}}, "",
         u"未找到Catalog; 收集到0页; ", u"未找到Catalog; 收集到0页; 重建后:未找到Catalog; "},
        {"catalog without Pages",
         {{1, "<< /Type /Catalog >>"}}, "/Root 1 0 R",
         u"Catalog无/Pages; 收集到0页; ", u"Catalog无/Pages; 收集到0页; 重建后:Catalog无/Pages; "},
        {"Pages root not a dictionary",
         {{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, "[]"}}, "/Root 1 0 R",
         u"页面树遍历失败; 收集到0页; ", u"页面树遍历失败; 收集到0页; 重建后:页面树遍历失败; "},
        {"empty tree",
         {{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [] >>"}}, "/Root 1 0 R",
         u"收集到0页; ", u"收集到0页; 重建后:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Collected result = Collect(c.objects, c.trailer);
        EXPECT_FALSE(result.found);
        EXPECT_TRUE(result.pages.empty());
        int entries = static_cast<int>(c.objects.size());
        EXPECT_EQ(result.log, (std::vector<std::u16string>{
                                  Line(u"[PdfMerger] 常规路径未取到页面: %s 原因=%s xref条目=%d\n", {u"in.pdf", c.firstReason, entries}),
                                  Line(u"[PdfMerger] 诊断: %s 原因=%s xref条目=%d\n", {u"in.pdf", c.fullReason, entries})}));
    }
}

TEST(CollectPages, RebuildThatFindsNoObjectIsNamed) {
    // Headers without white space before "obj" open through the xref table
    // but are invisible to the rebuild by scanning.
    std::string file = BuildTestPdf({{1, "<< /Type /Catalog >>"}});
    for (std::size_t at; (at = file.find(" 0 obj\n")) != std::string::npos;) file.replace(at, 7, " 0obj\n ");
    Collected c = Collect(file);
    EXPECT_FALSE(c.found);
    ASSERT_EQ(c.log.size(), 2u);
    EXPECT_EQ(c.log[1], Line(u"[PdfMerger] 诊断: %s 原因=%s xref条目=%d\n",
                             {u"in.pdf", u"Catalog无/Pages; 收集到0页; 扫描重建未找到任何对象; ", 1}));
}

}  // namespace
}  // namespace quillet
