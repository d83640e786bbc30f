/*
 * Finds the shared corpus folder and turns the rows of its tab-separated manifest into CorpusFile
 * values, in file order.
 */
#include "manifest.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace quillet::test {
namespace {

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t')) fields.push_back(field);
    return fields;
}

}  // namespace

std::string CorpusFolder() {
    std::string folder = std::string(QUILLET_SHARED_DIR) + "/corpus/";
    struct stat st;
    // The folder counts as absent unless the manifest itself is there.
    if (::stat((folder + "MANIFEST.tsv").c_str(), &st) != 0) return {};
    return folder;
}

std::vector<CorpusFile> LoadManifest(const std::string& folder) {
    std::vector<CorpusFile> files;
    std::ifstream in(folder + "MANIFEST.tsv");
    std::string line;
    std::getline(in, line);  // the header row
    while (std::getline(in, line)) {
        std::vector<std::string> f = SplitTabs(line);
        // Column 7 is read below, so a shorter row is passed over.
        if (f.size() < 8) continue;
        CorpusFile c;
        c.file = f[0];
        c.category = f[3];
        c.expected = f[4];
        // A missing count becomes -1, kept apart from 0, for which the corpus test expects NoPages
        // of a file that opens.
        c.pages = (f[5].empty() || f[5] == "-") ? -1 : std::atoi(f[5].c_str());
        c.features = f[7];
        files.push_back(c);
    }
    return files;
}

}  // namespace quillet::test
