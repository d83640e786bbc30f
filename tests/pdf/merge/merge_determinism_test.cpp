// The merged file and its log depend only on the inputs: not on how many
// threads prepare them, nor on the order in which the threads finish. (A
// merged file with restricted inputs is encrypted under fresh random keys:
// what is compared then is qpdf's decrypted copy.)
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "pdf/merge/merge_pdfs.h"
#include "platform/files.h"
#include "platform/utf.h"
#include "run_command.h"
#include "feature_fixtures.h"
#include "test_pdf.h"

namespace quillet {
namespace {

// The shared corpus when it is there: real files of every kind, damaged ones
// included. Empty otherwise.
std::vector<std::u16string> CorpusFiles() {
    std::vector<std::u16string> files;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(QUILLET_SHARED_DIR) / "corpus";
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == ".pdf") files.push_back(PathFromNative(entry.path().string()));
    std::sort(files.begin(), files.end());
    return files;
}

// Generated inputs for every path through the per-input stage: files of
// several sizes, one with stream data large enough to be a piece of its own,
// one that is no PDF, one without pages, one whose offsets are all wrong
// (rebuilt by scanning), one found only by the page-object scan, and files
// with each document feature the combine stage joins.
std::vector<std::u16string> GeneratedFiles(const std::u16string& folder) {
    std::vector<std::string> files;
    for (int i = 0; i < 24; ++i) files.push_back(test::SimplePdf(1 + i % 5, "g" + std::to_string(i)));
    const std::string big(1500000, 'b');  // a file large enough to be mapped
    files.push_back(test::BuildTestPdf({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                        {2, "<< /Type /Pages /Kids [3 0 R] >>"},
                                        {3, "<< /Type /Page /Contents 4 0 R >>"},
                                        {4, "<< /Length 1500000 >>\nstream\n" + big + "\nendstream"}}));
    files.push_back("not a PDF");
    files.push_back(test::BuildTestPdf({{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [] >>"}}));
    std::string shifted = test::SimplePdf(2, "s");
    const std::size_t table = shifted.rfind("startxref\n") + 10;
    const std::size_t tableOffset = std::stoul(shifted.substr(table));
    shifted.replace(table, shifted.size() - table, std::to_string(tableOffset + 10) + "\n%%EOF\n");
    shifted.insert(15, 10, ' ');
    files.push_back(shifted);
    files.push_back(test::BuildTestPdf({{1, "<< /Type /Catalog >>"}, {5, "<< /Type /Page /MediaBox [0 0 9 9] >>"}}));
    // Inputs with links, names, forms, bookmarks, labels and layers, some
    // twice: later inputs' names are renamed, which depends on the earlier
    // inputs only.
    for (int twice = 0; twice < 2; ++twice) {
        files.push_back(test::LinksPdf());
        files.push_back(test::NamedDestinationTreePdf());
        files.push_back(test::NamedDestinationDictionaryPdf());
        files.push_back(test::TextFieldPdf("name", "v" + std::to_string(twice)));
        files.push_back(test::RadioGroupPdf());
        files.push_back(test::PopupPdf());
        files.push_back(test::OutlinePdf());
        files.push_back(test::PageLabelsPdf());
        files.push_back(test::LayersPdf(twice == 1));
        files.push_back(test::MatrixPdf());
    }
    std::vector<std::u16string> paths;
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::u16string path = folder + PathFromNative("in" + std::to_string(100 + i) + ".pdf");
        EXPECT_TRUE(WriteNewFile(path, files[i]));
        paths.push_back(path);
    }
    return paths;
}

struct Merged {
    MergeStatus status = MergeStatus::NoInput;
    std::string file;
    std::vector<std::u16string> log;
};

Merged Merge(const std::vector<std::u16string>& inputs, const std::u16string& output, MergeOptions options) {
    Merged merged;
    MergeResult result;
    RemoveFile(output);
    merged.status = MergePdfs(inputs, {}, output, result, NeverCancelled(), options);
    ReadWholeFile(output, merged.file);
    if (merged.file.find("/Encrypt ", merged.file.size() > 1024 ? merged.file.size() - 1024 : 0) !=
        std::string::npos) {
        const std::u16string plain = output + u".plain.pdf";
        test::RunCommand({"qpdf", "--decrypt", "--static-id", ToUtf8(output), ToUtf8(plain)});
        merged.file.clear();
        ReadWholeFile(plain, merged.file);
        RemoveFile(plain);
        // qpdf keeps the first /ID string, which is random too.
        merged.file.resize(std::min(merged.file.size(), merged.file.rfind("/ID [")));
    }
    merged.log = result.log;
    return merged;
}

void ExpectSameMergeWhateverTheThreads(const std::vector<std::u16string>& inputs, const std::u16string& folder) {
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "debug lines on" : "debug lines off");
        MergeOptions options;
        options.debug = debug;
        options.threads = 1;
        const Merged reference = Merge(inputs, folder + u"one.pdf", options);
        ASSERT_EQ(reference.status, MergeStatus::Ok);
        ASSERT_FALSE(reference.log.empty());
        if (::testing::Test::HasFailure()) return;

        for (std::size_t threads : {2, 8}) {
            options.threads = threads;
            for (bool delays : {false, true}) {
                SCOPED_TRACE(std::to_string(threads) + " threads" + (delays ? ", with delays" : ""));
                // Delays that differ from input to input, so that threads
                // finish out of order.
                options.beforeInput = nullptr;
                if (delays)
                    options.beforeInput = [](std::size_t index) {
                        std::this_thread::sleep_for(std::chrono::microseconds((index * 7919) % 3000));
                    };
                const Merged merged = Merge(inputs, folder + u"many.pdf", options);
                EXPECT_EQ(merged.status, reference.status);
                EXPECT_TRUE(merged.file == reference.file) << "the merged files differ";
                EXPECT_EQ(merged.log, reference.log);
            }
        }
    }
}

class MergeDeterminism : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakePrivateFolder(TempFolderPath(), u"quillet-determinism-");
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override { RemoveTree(folder); }
    std::u16string folder;
};

TEST_F(MergeDeterminism, GeneratedInputs) { ExpectSameMergeWhateverTheThreads(GeneratedFiles(folder), folder); }

TEST_F(MergeDeterminism, SharedCorpus) {
    const std::vector<std::u16string> inputs = CorpusFiles();
    if (inputs.empty()) GTEST_SKIP() << "the shared corpus is not beside the clone";
    ExpectSameMergeWhateverTheThreads(inputs, folder);
}

}  // namespace
}  // namespace quillet
