/*
 * Turns the arguments into a list of paths in their given order, skipping empty ones. An argument
 * with a leading slash is only converted; the others get the current folder in front, which is
 * looked up at the first of them and then reused.
 */
#include "app/command_line_files.h"

#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/files.h"

namespace quillet {
namespace {

std::string CurrentFolder() {
    std::string buffer(4096, '\0');
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        // ERANGE means the buffer was too short. It doubles from 4096 bytes, and the last attempt
        // is made with 2 MiB.
        if (errno != ERANGE || buffer.size() > (1u << 20)) return std::string();
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return buffer;
}

}  // namespace

std::vector<std::u16string> CommandLineFiles(int argc, char** argv) {
    std::vector<std::u16string> files;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument.empty()) continue;
        if (argument.front() == '/') {
            files.push_back(PathFromNative(argument));
            continue;
        }
        if (folder.empty()) {
            folder = CurrentFolder();
            // The root folder already ends in a slash.
            if (!folder.empty() && folder.back() != '/') folder.push_back('/');
        }
        // Without a current folder the path stays relative and still works here.
        files.push_back(PathFromNative(folder + std::string(argument)));
    }
    return files;
}

}  // namespace quillet
