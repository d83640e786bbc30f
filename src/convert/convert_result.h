#pragma once
// What converting one input into a PDF ended with.
#include <string>

namespace quillet {

struct ConvertResult {
    bool ok = false;
    std::u16string errorText;  // why it failed, in the user's words; empty on success
    // A remark for the job's summary, possible on success too (a damaged page
    // that was skipped, a truncated image that was padded, ...).
    std::u16string note;

    static ConvertResult Success() { return ConvertResult{true, {}, {}}; }
    static ConvertResult Failure(std::u16string text) { return ConvertResult{false, std::move(text), {}}; }
};

}  // namespace quillet
