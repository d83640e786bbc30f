#include "text/summary_text.h"

#include "filelist/path_helpers.h"

namespace quillet {
namespace {

using End = JobReport::End;

// "name  (reason)" for each input, one a line, each line formatted on its
// own so that no input of a long list is lost to the length limit.
std::u16string InputLines(const std::vector<InputNote>& notes) {
    std::u16string text;
    for (const InputNote& note : notes) {
        text += note.reason.empty() ? FormatText(u"%s\n", {PathFileName(note.path)})
                                    : FormatText(u"%s  (%s)\n", {PathFileName(note.path), note.reason});
    }
    return text;
}

// Starts a new paragraph of `body`: one empty line between paragraphs,
// whether or not the last one ended with its line feed.
std::u16string& NewParagraph(std::u16string& body) {
    if (!body.empty()) body += body.back() == u'\n' ? u"\n" : u"\n\n";
    return body;
}

std::u16string Lines(const std::vector<std::u16string>& items) {
    std::u16string text;
    for (const std::u16string& item : items) text += u"\n" + item;
    return text;
}

// The written files by name when there are few, else the folders they went
// to. Paths are joined on directly, outside the length limit.
void AddWritten(std::u16string& body, const JobReport& report) {
    if (report.written.empty()) return;
    if (report.written.size() <= kMaxNamedFiles) {
        NewParagraph(body) += u"已生成：" + Lines(report.written);
    } else {
        NewParagraph(body) += u"输出目录：" + Lines(report.outputFolders);
    }
}

// `heading` holds the count as %d and ends with its line feed.
void AddInputs(std::u16string& body, std::u16string_view heading, const std::vector<InputNote>& notes) {
    if (notes.empty()) return;
    NewParagraph(body) += FormatText(heading, {notes.size()}) + InputLines(notes);
}

std::u16string MergeFailure(const JobReport& report) {
    if (report.mergeCode == 4) return u"没有可合并的页面（源文件均无法解析）。";
    if (!report.changedInput.empty()) {
        return FormatText(u"写出合并结果失败（错误码 %d）：%s：\n%s",
                          {report.mergeCode, report.writeReason, report.changedInput});
    }
    std::u16string text =
        FormatText(u"写出合并结果失败（错误码 %d），请检查目标目录是否可写。", {report.mergeCode});
    if (!report.writeReason.empty()) text += u"（" + report.writeReason + u"）";
    return text;
}

// What to do about folders that could not be written into: beside the
// sources the way out is an output folder; a chosen one can be changed.
void AddUnwritableFolders(std::u16string& body, const JobReport& report) {
    if (report.unwritableFolders.empty()) return;
    switch (report.outputPlace) {
    case JobReport::OutputPlace::BesideSources:
        NewParagraph(body) += u"源文件所在的文件夹不可写：" + Lines(report.unwritableFolders) +
                              u"\n请选择一个输出文件夹（窗口中的“输出位置”，命令行的 --output-dir）。";
        break;
    case JobReport::OutputPlace::ChosenFolder:
        NewParagraph(body) += u"输出文件夹不可写：" + Lines(report.unwritableFolders) + u"\n请另选一个输出文件夹。";
        break;
    case JobReport::OutputPlace::ExplicitFile: break;  // the path was the caller's own choice
    }
}

std::u16string Title(const JobReport& report) {
    switch (report.end) {
    case End::Merged: return u"合并完成";
    case End::MergeFailed: return u"合并失败";
    case End::Cancelled: return u"已取消";
    case End::Broken: return u"转换失败";
    case End::Placed: break;
    }
    if (report.failed.empty()) return u"转换完成";
    // Partly failed only when something did succeed.
    return report.written.empty() ? u"转换失败" : u"部分转换失败";
}

std::u16string Body(const JobReport& report) {
    std::u16string body;
    switch (report.end) {
    case End::Placed:
        if (report.failed.empty()) {
            body = FormatText(u"全部转换成功，共 %d 个文件。", {report.written.size()});
        } else {
            body = FormatText(u"成功：%d 个\n失败：%d 个", {report.written.size(), report.failed.size()});
            AddInputs(body, u"失败文件：\n", report.failed);
        }
        AddUnwritableFolders(body, report);
        AddWritten(body, report);
        break;
    case End::Merged:
        body = FormatText(u"已生成：\n%s\n\n共 %d 页 / %d 个书签（并入 %d 个文件）",
                          {report.written.empty() ? std::u16string() : report.written.front(), report.pageCount,
                           report.bookmarkCount, report.mergedCount});
        AddInputs(body, u"有 %d 个文件无法解析，已跳过：\n", report.skipped);
        AddInputs(body, u"有 %d 个文件的页面树已损坏，可能缺页，已合并找到的页面：\n", report.incomplete);
        AddInputs(body, u"转换失败 %d 个：\n", report.failed);
        break;
    case End::MergeFailed:
        body = MergeFailure(report);
        AddUnwritableFolders(body, report);
        AddInputs(body, u"有 %d 个文件无法解析：\n", report.skipped);
        AddInputs(body, u"转换失败 %d 个：\n", report.failed);
        break;
    case End::Cancelled:
        if (report.merge) {
            body = FormatText(u"任务已取消。已转换 %d 个文件，没有生成合并文件。", {report.doneCount});
        } else {
            body = FormatText(u"任务已取消。已完成 %d 个文件。", {report.written.size()});
            AddWritten(body, report);
        }
        AddInputs(body, u"失败 %d 个：\n", report.failed);
        break;
    case End::Broken:
        body = u"处理中发生内部错误，任务已中止。";
        break;
    }
    AddInputs(body, u"提示 %d 个：\n", report.remarks);
    return body;
}

}  // namespace

SummaryText ComposeSummary(const JobReport& report) {
    SummaryText text;
    text.title = Title(report);
    text.body = Body(report);
    for (const std::u16string& line : report.log) {
        text.details += line;
        if (text.details.empty() || text.details.back() != u'\n') text.details += u'\n';
    }
    return text;
}

}  // namespace quillet
