#pragma once
// The choices a job is started with, whoever starts it (either window or the
// command line). Each one is also listed in the option table
// (window/option_table.h), which gives it its control, its settings key and
// its command-line flag, so that a new option is added in those two places.
#include <string>

namespace quillet {

struct JobOptions {
    bool merge = false;         // "合并PDF": one merged file instead of one PDF per input
    std::u16string mergeName;   // the merged file's name before "_合并.pdf"; empty: "转换结果"

    bool operator==(const JobOptions&) const = default;
};

}  // namespace quillet
