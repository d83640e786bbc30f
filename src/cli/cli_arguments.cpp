#include "cli/cli_arguments.h"

#include <string_view>

#include "platform/files.h"
#include "window/option_table.h"

namespace quillet {
namespace {

const FlagOption* FlagNamed(std::string_view arg) {
    for (const FlagOption& option : kFlagOptions)
        if (arg == option.flag) return &option;
    return nullptr;
}

const TextOption* TextNamed(std::string_view arg) {
    for (const TextOption& option : kTextOptions)
        if (arg == option.flag) return &option;
    return nullptr;
}

const ChoiceOption* ChoiceNamedBy(std::string_view arg) {
    for (const ChoiceOption& option : kChoiceOptions)
        if (arg == option.flag) return &option;
    return nullptr;
}

const FolderOption* FolderNamed(std::string_view arg) {
    for (const FolderOption& option : kFolderOptions)
        if (arg == option.flag) return &option;
    return nullptr;
}

const FlagOption* FlagOf(ControlId control) {
    for (const FlagOption& option : kFlagOptions)
        if (option.control == control) return &option;
    return nullptr;
}

std::u16string Text(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// "original、a4 或 letter"
std::u16string ChoiceWords(const ChoiceOption& option) {
    std::u16string words;
    for (std::size_t i = 0; i < option.choices.size(); ++i) {
        if (i > 0) words += i + 1 == option.choices.size() ? u" 或 " : u"、";
        words += Text(option.choices[i].word);
    }
    return words;
}

}  // namespace

std::u16string CliUsage() {
    return u"用法：quillet-cli [--merge] [--merge-name NAME] [--output FILE] [--output-dir DIR]\n"
           u"                   [--page-size original|a4|letter] [--odd-start] PATH...\n"
           u"把每个 PATH（文件，或文件夹中可转换的文件）按给出的顺序转换为 PDF；\n"
           u"文件夹中的文件按名称自然排序（图2 在 图10 之前）。\n"
           u"  --merge            把所有结果按顺序合并为一个 PDF\n"
           u"  --merge-name NAME  合并文件名（默认“转换结果”，得到“NAME_合并.pdf”）\n"
           u"  --output FILE      合并结果正好写到 FILE（只能与 --merge 同用，可替换已有文件）\n"
           u"  --output-dir DIR   结果写到已有的文件夹 DIR（默认在源文件旁；合并结果也放在 DIR）\n"
           u"  --page-size SIZE   图片页面的纸张：original（默认，按图片大小）、a4 或 letter\n"
           u"                     （居中，边距 10 毫米，只缩小不放大）\n"
           u"  --odd-start        合并时每个文件从奇数页开始（双面打印；只能与 --merge 同用）\n"
           u"  --help             显示本说明\n"
           u"  --version, -V      显示版本号\n"
           u"  --                 其后的参数都当作 PATH（用于以“-”开头的文件名）\n"
           u"退出码：0 全部成功；1 有文件转换失败或被跳过；2 合并失败或参数错误；\n"
           u"        130/143/129 被 SIGINT/SIGTERM/SIGHUP 中止（已完成的结果保留）。\n";
}

bool ParseCliArguments(int argc, const char* const* argv, CliArguments& out, std::u16string& error) {
    out = CliArguments{};
    bool optionsEnded = false;
    bool outputGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            out.paths.push_back(PathFromNative(arg));
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            out.help = true;
        } else if (arg == "--version" || arg == "-V") {
            out.version = true;
        } else if (arg == "--output") {
            if (i + 1 >= argc) {
                error = u"选项 " + PathFromNative(arg) + u" 缺少取值。";
                return false;
            }
            out.outputPath = PathFromNative(argv[++i]);
            if (out.outputPath.empty()) {
                error = u"--output 的文件名不能为空。";
                return false;
            }
            outputGiven = true;
        } else if (const FlagOption* flag = FlagNamed(arg)) {
            out.options.*flag->value = true;
        } else if (const TextOption* text = TextNamed(arg)) {
            if (i + 1 >= argc) {
                error = u"选项 " + PathFromNative(arg) + u" 缺少取值。";
                return false;
            }
            out.options.*text->value = PathFromNative(argv[++i]);
        } else if (const ChoiceOption* choice = ChoiceNamedBy(arg)) {
            if (i + 1 >= argc) {
                error = u"选项 " + PathFromNative(arg) + u" 缺少取值。";
                return false;
            }
            const std::optional<PaperSize> value = ChoiceNamed(*choice, PathFromNative(argv[++i]));
            if (!value) {
                error = PathFromNative(arg) + u" 的取值只能是 " + ChoiceWords(*choice) + u"。";
                return false;
            }
            out.options.*choice->value = *value;
        } else if (const FolderOption* folder = FolderNamed(arg)) {
            if (i + 1 >= argc) {
                error = u"选项 " + PathFromNative(arg) + u" 缺少取值。";
                return false;
            }
            out.options.*folder->value = PathFromNative(argv[++i]);
            if ((out.options.*folder->value).empty()) {
                error = PathFromNative(arg) + u" 的文件夹不能为空。";
                return false;
            }
        } else {
            error = u"未知选项：" + PathFromNative(arg);
            return false;
        }
    }
    if (out.help || out.version) return true;
    if (outputGiven && !out.options.merge) {
        error = u"--output 只能与 --merge 一起使用。";
        return false;
    }
    for (const FlagOption& option : kFlagOptions) {
        const FlagOption* with = FlagOf(option.usedWith);
        if (with && out.options.*option.value && !(out.options.*with->value)) {
            error = Text(option.flag) + u" 只能与 " + Text(with->flag) + u" 一起使用。";
            return false;
        }
    }
    if (out.paths.empty()) {
        error = u"没有给出要转换的 PATH。";
        return false;
    }
    return true;
}

}  // namespace quillet
