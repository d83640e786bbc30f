// Every file of the shared real-world corpus, merged alone: no crash, no hang;
// the files a reader should open give a file that qpdf accepts, with the
// manifest's page count; damaged files that qpdf recovers give at least as
// many pages as qpdf finds; encrypted files that qpdf opens with the empty
// password merge unless their permissions forbid assembly, and the others are
// refused with the reader's text.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>

#include "manifest.h"
#include "pdf/merge/merge_pdfs.h"
#include "platform/files.h"
#include "platform/utf.h"
#include "run_command.h"

namespace quillet {
namespace {

using test::CorpusFile;

// Files a lenient reader opens that our rules refuse or find no page in,
// with the reason.
const std::map<std::string, std::string> kRefusedByOurRules = {
    {"ptree_pdfium_bug-544880.pdf", "the page tree is a node that lists itself; no page exists"},
};

// Files whose page count under our rules legitimately differs from the
// manifest's, with the reason.
const std::map<std::string, std::string> kPageCountDifferences = {
};

// Damaged files for which qpdf reports more pages than we merge, with the reason.
const std::map<std::string, std::string> kFewerPagesThanQpdf = {
    {"junkpre_pdfjs_bug1606566.pdf", "no %PDF- header anywhere: not a PDF file, and never rebuilt"},
    {"ptree_opf_t02-03-006-page-object-missi.pdf",
     "the only kid of the page tree does not exist; qpdf counts it and writes it as null"},
};

// The page count qpdf reports for a file, 0 when it reports none.
int QpdfPageCount(const std::string& path) {
    test::CommandResult pages = test::RunCommand({"qpdf", "--show-npages", path});
    return pages.exitCode == 0 || pages.exitCode == 3 ? std::atoi(pages.out.c_str()) : 0;
}

// What qpdf makes of an encrypted file with the empty password.
struct QpdfEncryption {
    bool opens = false;
    bool assemblyForbidden = false;
};
QpdfEncryption QpdfOpensEncrypted(const std::string& path) {
    test::CommandResult shown = test::RunCommand({"qpdf", "--show-encryption", path});
    QpdfEncryption result;
    // qpdf still shows the values of a file it cannot open, after saying so.
    result.opens = (shown.exitCode == 0 || shown.exitCode == 3) &&
                   shown.out.find("Incorrect password supplied") == std::string::npos;
    result.assemblyForbidden = shown.out.find("modify document assembly: not allowed") != std::string::npos;
    return result;
}

// The merged file renders, page for page, as qpdf's decrypted copy of the source.
void ExpectRendersLikeDecryptedCopy(const std::string& source, const std::string& merged,
                                    const std::string& folder) {
    if (!test::HaveProgram("pdftoppm")) return;
    const std::string decrypted = folder + "decrypted.pdf";
    test::CommandResult decrypt = test::RunCommand({"qpdf", "--decrypt", source, decrypted});
    ASSERT_TRUE(decrypt.exitCode == 0 || decrypt.exitCode == 3) << decrypt.out;
    test::CommandResult a = test::RunCommand({"pdftoppm", "-r", "30", decrypted});
    test::CommandResult b = test::RunCommand({"pdftoppm", "-r", "30", merged});
    ASSERT_EQ(a.exitCode, 0);
    ASSERT_EQ(b.exitCode, 0);
    EXPECT_TRUE(a.out == b.out) << "renders differently from qpdf's decrypted copy";
}

std::string LogText(const MergeResult& result) {
    std::string text;
    for (const std::u16string& line : result.log) text += ToUtf8(line);
    return text;
}

bool LogMentions(const MergeResult& result, std::u16string_view text) {
    for (const std::u16string& line : result.log)
        if (line.find(text) != std::u16string::npos) return true;
    return false;
}

class Corpus : public ::testing::Test {
protected:
    void SetUp() override {
        folder = test::CorpusFolder();
        if (folder.empty()) GTEST_SKIP() << "the shared corpus is not beside the clone; skipped";
        out = MakePrivateFolder(TempFolderPath(), u"quillet-corpus-");
        ASSERT_FALSE(out.empty());
    }
    void TearDown() override {
        if (!out.empty()) RemoveTree(out);
    }
    std::string folder;
    std::u16string out;
};

TEST_F(Corpus, EveryFileMergesAloneOrIsSkippedWithAReason) {
    std::vector<CorpusFile> files = test::LoadManifest(folder);
    ASSERT_GT(files.size(), 200u);
    std::map<std::string, int> reached, total;
    int encryptedMerged = 0, encryptedNoAssembly = 0, encryptedUnopened = 0;
    double slowest = 0;
    std::string slowestFile;
    for (const CorpusFile& c : files) {
        SCOPED_TRACE(c.file);
        std::u16string input = FromUtf8(folder + c.file);
        std::u16string output = out + u"merged.pdf";
        RemoveFile(output);
        MergeResult result;
        auto start = std::chrono::steady_clock::now();
        MergeStatus status = MergePdfs({input}, {}, output, result);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seconds > slowest) {
            slowest = seconds;
            slowestFile = c.file;
        }
        ++total[c.expected];
        if (status == MergeStatus::Ok) {
            EXPECT_TRUE(result.mergedFiles.size() == 1 && result.bookmarkCount == 1);
            test::CommandResult check = test::RunCommand({"qpdf", "--check", ToUtf8(output)});
            EXPECT_TRUE(check.exitCode == 0 || check.exitCode == 3) << check.out;
            test::CommandResult pages = test::RunCommand({"qpdf", "--show-npages", ToUtf8(output)});
            EXPECT_EQ(std::atoi(pages.out.c_str()), result.pageCount);
            if (c.pages > 0 && result.pageCount == c.pages) ++reached[c.expected];
        }
        if (c.expected == "opens" && (c.pages == 0 || kRefusedByOurRules.count(c.file))) {
            EXPECT_EQ(status, MergeStatus::NoPages);
            EXPECT_FALSE(result.log.empty());
        } else if (c.expected == "opens") {
            EXPECT_EQ(status, MergeStatus::Ok) << LogText(result);
            if (status == MergeStatus::Ok && !kPageCountDifferences.count(c.file)) {
                EXPECT_EQ(result.pageCount, c.pages) << LogText(result);
            }
        } else if (c.expected == "repair") {
            const int qpdfPages = QpdfPageCount(folder + c.file);
            if (qpdfPages > 0 && !kFewerPagesThanQpdf.count(c.file)) {
                EXPECT_EQ(status, MergeStatus::Ok) << LogText(result);
                EXPECT_GE(result.pageCount, qpdfPages) << LogText(result);
            }
            if (status != MergeStatus::Ok) {
                EXPECT_FALSE(result.log.empty());
            }
        } else if (c.expected == "encrypted") {
            const QpdfEncryption qpdf = QpdfOpensEncrypted(folder + c.file);
            if (qpdf.opens && !qpdf.assemblyForbidden) {
                EXPECT_EQ(status, MergeStatus::Ok) << LogText(result);
                if (status == MergeStatus::Ok) {
                    EXPECT_EQ(result.pageCount, c.pages) << LogText(result);
                    ExpectRendersLikeDecryptedCopy(folder + c.file, ToUtf8(output), ToUtf8(out));
                }
                ++encryptedMerged;
            } else {
                EXPECT_EQ(status, MergeStatus::NoPages);
                EXPECT_TRUE(LogMentions(result, qpdf.opens ? u"加密PDF不支持（文档不允许组合页面）"
                                                           : u"加密PDF不支持"))
                    << LogText(result);
                ++(qpdf.opens ? encryptedNoAssembly : encryptedUnopened);
            }
        } else if (status != MergeStatus::Ok) {
            // Damaged files our rules cannot rescue are skipped with a log line saying why.
            EXPECT_EQ(status, MergeStatus::NoPages);
            EXPECT_FALSE(result.log.empty());
        }
    }
    for (const auto& [expected, count] : total)
        std::printf("corpus %-9s %3d files, %3d merged with the manifest's page count\n",
                    expected.c_str(), count, reached[expected]);
    std::printf("encrypted: %d merged, %d refused for assembly, %d not opened with the empty password\n",
                encryptedMerged, encryptedNoAssembly, encryptedUnopened);
    std::printf("slowest file: %s, %.2f s\n", slowestFile.c_str(), slowest);
}

// A few varied files render page for page exactly as their source does.
TEST_F(Corpus, MergedPagesRenderLikeTheirSource) {
    if (!test::HaveProgram("pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed";
    const char* samples[] = {
        "annot_plumber_issue-463-example.pdf",     // object streams, xref stream predictor
        "annot_pypdf_commented-xmp.pdf",           // incremental updates
        "inherit_pdfium_annots.pdf",               // inherited CropBox, MediaBox, Resources
        "inhrot_qpdf_inherited-flattened.pdf",     // inherited Rotate
        "linstale_pdflibjs_with-viewer-prefs.pdf", // stale linearization, P12 xref streams
        "prod-libreoffice_pypdf_jpeg.pdf",         // an embedded photo
        "objstm_pysamp_pdflatex-4-pages.pdf",      // fonts in object streams
    };
    for (const char* name : samples) {
        SCOPED_TRACE(name);
        std::string source = folder + name;
        std::u16string merged = out + u"render.pdf";
        RemoveFile(merged);
        MergeResult result;
        ASSERT_EQ(MergePdfs({FromUtf8(source)}, {}, merged, result), MergeStatus::Ok);
        for (int page = 1; page <= result.pageCount; ++page) {
            std::string p = std::to_string(page);
            auto render = [&](const std::string& pdf) {
                return test::RunCommand({"pdftoppm", "-r", "30", "-f", p, "-l", p, pdf});
            };
            test::CommandResult a = render(source), b = render(ToUtf8(merged));
            ASSERT_EQ(a.exitCode, 0);
            ASSERT_EQ(b.exitCode, 0);
            EXPECT_TRUE(a.out == b.out) << "page " << page << " renders differently";
        }
    }
}

}  // namespace
}  // namespace quillet
