#pragma once
// Every option of a job in one table: its member of JobOptions, the control
// that shows it in both windows, its key in the settings file's [Options]
// section and its command-line flag. The windows, both settings files and the
// command line all go through these rows, so a new option is a member of
// JobOptions, a row here and a row of the control table.
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "job/job_options.h"
#include "window/control_table.h"

namespace quillet {

// An option that is on or off: a check box.
struct FlagOption {
    bool JobOptions::*value;
    ControlId control;
    ControlId usedWith;  // the check box that makes it count (it is locked otherwise); 0 for none
    std::u16string_view settingsKey;
    std::string_view flag;
};

// An option that is a text: an edit.
struct TextOption {
    std::u16string JobOptions::*value;
    ControlId control;
    ControlId usedWith;             // the check box that makes it count (its edit is locked otherwise)
    std::u16string_view settingsKey;
    std::u16string_view fallback;   // what a missing or empty saved value becomes
    std::size_t maxLength;          // in UTF-16 code units, as the settings keep it
    std::string_view flag;          // takes the next argument as its value
};

// One value of a choice: what the control shows, and the word the settings
// file and the command line use for it.
struct PaperChoice {
    PaperSize value;
    std::u16string_view text;
    std::string_view word;
};

inline constexpr PaperChoice kPaperChoices[] = {
    {PaperSize::Original, u"原始尺寸", "original"},
    {PaperSize::A4, u"A4", "a4"},
    {PaperSize::Letter, u"Letter", "letter"},
};

// An option that is one of a few values: a drop-down list, in the order of
// `choices` (the first is the default, also for a value not understood).
struct ChoiceOption {
    PaperSize JobOptions::*value;
    ControlId control;
    std::u16string_view settingsKey;
    std::string_view flag;  // takes the next argument, one of the choices' words
    std::span<const PaperChoice> choices;
};

// An option that is a folder, or none: the output-place control. A saved
// folder longer than `maxLength` is not kept.
struct FolderOption {
    std::u16string JobOptions::*value;
    ControlId control;
    std::u16string_view settingsKey;
    std::size_t maxLength;  // in UTF-16 code units, as the settings keep it
    std::string_view flag;  // takes the next argument, an existing folder
};

inline constexpr FlagOption kFlagOptions[] = {
    {&JobOptions::merge, kMergeCheck, ControlId{}, u"MergePdf", "--merge"},
    {&JobOptions::oddStart, kOddStartCheck, kMergeCheck, u"OddStart", "--odd-start"},
};

inline constexpr TextOption kTextOptions[] = {
    {&JobOptions::mergeName, kMergeNameEdit, kMergeCheck, u"MergeName", u"转换结果", 511, "--merge-name"},
};

inline constexpr ChoiceOption kChoiceOptions[] = {
    {&JobOptions::paperSize, kPaperCombo, u"PageSize", "--page-size", kPaperChoices},
};

inline constexpr FolderOption kFolderOptions[] = {
    {&JobOptions::outputFolder, kOutputPlaceCombo, u"OutputFolder", 1023, "--output-dir"},
};

// The options a first start has: every flag off, every text its fallback,
// every choice its first value, no folder.
JobOptions DefaultOptions();

// `text` cut to `maxLength` code units, never between the two halves of a
// surrogate pair.
std::u16string LimitText(std::u16string text, std::size_t maxLength);

// `options` as the settings keep them: each text cut to its length.
JobOptions LimitedOptions(JobOptions options);

// The position of `value` among the option's choices, 0 when it is none.
int ChoiceIndex(const ChoiceOption& option, PaperSize value);
// The value at `index`, the first one for an index out of range.
PaperSize ChoiceAt(const ChoiceOption& option, int index);
// The value named `word` (ASCII case ignored); none when no choice is.
std::optional<PaperSize> ChoiceNamed(const ChoiceOption& option, std::u16string_view word);
std::u16string ChoiceWord(const ChoiceOption& option, PaperSize value);

}  // namespace quillet
