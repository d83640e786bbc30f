#pragma once
// A zip archive made in a test (the packages of Word and PowerPoint files).
#include <string>
#include <utility>
#include <vector>

namespace quillet::test {

// The parts, in order, each deflated.
std::string ZipArchive(const std::vector<std::pair<std::string, std::string>>& parts);

// A Word document (.docx) whose body holds `bodyXml` (WordprocessingML
// paragraphs and tables, in the "w" namespace), on A4.
std::string WordDocument(const std::string& bodyXml);

}  // namespace quillet::test
