#pragma once
// Creates a folder and its missing parents, for test set-up: through the
// native file system on Linux, through the wide-character API (with long
// paths) on Windows.
#include <string>

namespace quillet::test {

bool MakeFolders(const std::u16string& path);

}  // namespace quillet::test
