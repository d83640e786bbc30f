#pragma once
// What a progress text of the worker says: "正在转换 (i/N)：name" while it
// converts file i of N, "正在合并PDF..." while it merges.
#include <string_view>

namespace quillet {

struct ProgressStep {
    enum Kind { Other, Converting, Merging } kind = Other;
    int index = 0;  // Converting: 1 ... count
    int count = 0;
};

ProgressStep ParseProgress(std::u16string_view text);

}  // namespace quillet
