#pragma once
// The shared real-world corpus: its MANIFEST.tsv rows.
#include <string>
#include <vector>

namespace quillet::test {

struct CorpusFile {
    std::string file;      // name inside the corpus folder
    std::string category;
    std::string expected;  // opens, repair, encrypted, broken
    int pages = -1;        // -1 when the manifest gives "-"
    std::string features;
};

// The corpus folder (with a trailing '/'), or empty when the shared folder is absent.
std::string CorpusFolder();

std::vector<CorpusFile> LoadManifest(const std::string& folder);

}  // namespace quillet::test
