#include "window/option_table.h"

namespace quillet {

JobOptions DefaultOptions() {
    JobOptions options;
    for (const TextOption& option : kTextOptions) options.*option.value = std::u16string(option.fallback);
    return options;
}

std::u16string LimitText(std::u16string text, std::size_t maxLength) {
    if (text.size() <= maxLength) return text;
    std::size_t cut = maxLength;
    if (cut > 0 && text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF) --cut;
    text.resize(cut);
    return text;
}

JobOptions LimitedOptions(JobOptions options) {
    for (const TextOption& option : kTextOptions)
        options.*option.value = LimitText(std::move(options.*option.value), option.maxLength);
    return options;
}

}  // namespace quillet
