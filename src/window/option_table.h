#pragma once
// Every option of a job in one table: its member of JobOptions, the control
// that shows it in both windows, its key in the settings file's [Options]
// section and its command-line flag. The windows, both settings files and the
// command line all go through these rows, so a new option is a member of
// JobOptions, a row here and a row of the control table.
#include <cstddef>
#include <string_view>

#include "job/job_options.h"
#include "window/control_table.h"

namespace quillet {

// An option that is on or off: a check box.
struct FlagOption {
    bool JobOptions::*value;
    ControlId control;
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

inline constexpr FlagOption kFlagOptions[] = {
    {&JobOptions::merge, kMergeCheck, u"MergePdf", "--merge"},
};

inline constexpr TextOption kTextOptions[] = {
    {&JobOptions::mergeName, kMergeNameEdit, kMergeCheck, u"MergeName", u"转换结果", 511, "--merge-name"},
};

// The options a first start has: every flag off, every text its fallback.
JobOptions DefaultOptions();

// `text` cut to `maxLength` code units, never between the two halves of a
// surrogate pair.
std::u16string LimitText(std::u16string text, std::size_t maxLength);

// `options` as the settings keep them: each text cut to its length.
JobOptions LimitedOptions(JobOptions options);

}  // namespace quillet
