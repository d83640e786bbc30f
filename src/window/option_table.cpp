/*
 * Works the option rows generically: the loops reach each JobOptions member through the row's
 * member pointer. A choice converts between value, list position and word; an unknown value or
 * position falls back to the first choice, while an unknown word gives nullopt.
 */
#include "window/option_table.h"

namespace quillet {
namespace {

char16_t AsciiLowerChar(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// Only `text` is folded, so `word` must already be lower case: "A4" matches "a4".
bool SameWord(std::u16string_view text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (AsciiLowerChar(text[i]) != static_cast<char16_t>(word[i])) return false;
    return true;
}

}  // namespace

JobOptions DefaultOptions() {
    JobOptions options;
    // Flags and folders are not set here; they keep what JobOptions itself starts with.
    for (const TextOption& option : kTextOptions) options.*option.value = std::u16string(option.fallback);
    for (const ChoiceOption& option : kChoiceOptions) options.*option.value = option.choices.front().value;
    return options;
}

std::u16string LimitText(std::u16string text, std::size_t maxLength) {
    if (text.size() <= maxLength) return text;
    std::size_t cut = maxLength;
    // A high surrogate in the last kept place would lose its partner: with a limit of 511 and a
    // pair at indexes 510 and 511, 510 units remain.
    if (cut > 0 && text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF) --cut;
    text.resize(cut);
    return text;
}

JobOptions LimitedOptions(JobOptions options) {
    for (const TextOption& option : kTextOptions)
        options.*option.value = LimitText(std::move(options.*option.value), option.maxLength);
    return options;
}

int ChoiceIndex(const ChoiceOption& option, PaperSize value) {
    for (std::size_t i = 0; i < option.choices.size(); ++i)
        if (option.choices[i].value == value) return static_cast<int>(i);
    return 0;
}

PaperSize ChoiceAt(const ChoiceOption& option, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= option.choices.size()) return option.choices.front().value;
    return option.choices[static_cast<std::size_t>(index)].value;
}

std::optional<PaperSize> ChoiceNamed(const ChoiceOption& option, std::u16string_view word) {
    for (const PaperChoice& choice : option.choices)
        if (SameWord(word, choice.word)) return choice.value;
    return std::nullopt;
}

std::u16string ChoiceWord(const ChoiceOption& option, PaperSize value) {
    const std::string_view word = option.choices[static_cast<std::size_t>(ChoiceIndex(option, value))].word;
    return std::u16string(word.begin(), word.end());
}

}  // namespace quillet
