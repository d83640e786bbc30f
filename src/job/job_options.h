#pragma once
// The choices a job is started with, whoever starts it (either window or the
// command line). Each one is also listed in the option table
// (window/option_table.h), which gives it its control, its settings key and
// its command-line flag, so that a new option is added in those two places.
#include <string>

#include "convert/paper_size.h"

namespace quillet {

struct JobOptions {
    bool merge = false;         // "合并PDF": one merged file instead of one PDF per input
    std::u16string mergeName;   // the merged file's name before "_合并.pdf"; empty: "转换结果"
    PaperSize paperSize = PaperSize::Original;  // the paper image pages are put on
    // Where results go: empty beside their sources ("源文件旁"), else this
    // folder, which then also takes the merged file.
    std::u16string outputFolder;
    bool oddStart = false;      // merging: each input is to begin on an odd page (duplex printing)

    bool operator==(const JobOptions&) const = default;
};

}  // namespace quillet
