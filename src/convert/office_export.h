#pragma once
// Word/RTF/text documents and presentations exported to PDF by the office suite.
#include <string>

namespace quillet {

bool WordToPdf(const std::u16string& input, const std::u16string& output,
               std::u16string& errorText);
bool PowerPointToPdf(const std::u16string& input, const std::u16string& output,
                     std::u16string& errorText);

}  // namespace quillet
