/*
 * Reads a progress text back into numbers; one that does not fit gives Other with zero counts.
 */
#include "window/progress_step.h"

namespace quillet {

ProgressStep ParseProgress(std::u16string_view text) {
    constexpr std::u16string_view kConverting = u"正在转换 (";
    if (text.starts_with(u"正在合并PDF")) return {ProgressStep::Merging};
    if (!text.starts_with(kConverting)) return {};
    ProgressStep step{ProgressStep::Converting};
    std::size_t at = kConverting.size();
    auto number = [&text, &at](int& value) {
        const std::size_t start = at;
        // Nine digits at most keep the value within a 32-bit int; a tenth then fails the separator
        // test.
        while (at < text.size() && text[at] >= u'0' && text[at] <= u'9' && at - start < 9) {
            value = value * 10 + (text[at] - u'0');
            ++at;
        }
        return at > start;
    };
    // "(3/12)" passes; "(0/5)" and "(6/5)" do not.
    if (!number(step.index) || at >= text.size() || text[at++] != u'/' || !number(step.count) ||
        at >= text.size() || text[at] != u')' || step.index < 1 || step.index > step.count) {
        return {};
    }
    return step;
}

}  // namespace quillet
