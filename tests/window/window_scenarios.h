#pragma once
// The scenarios that both windows must pass, written once against a driver
// that each window's test implements: the Qt window's with QtTest, the Win32
// window's under Wine. Each scenario returns what went wrong, nothing when it
// passed, so that either test framework can report it. Every wait is for an
// event (a progress report reaching the window, a box, the job's end) with
// the driver's generous bound.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "fixture_bytes.h"
#include "make_folders.h"
#include "filelist/path_helpers.h"
#include "job/job_options.h"
#include "window/list_menu.h"
#include "platform/files.h"
#include "platform/utf.h"

namespace quillet::test {

struct ScenarioBox {
    std::u16string title;
    std::u16string text;
};

class WindowDriver {
public:
    virtual ~WindowDriver() = default;
    // Opens the window with `files` restored and `options` set.
    virtual void Open(const std::vector<std::u16string>& files, const JobOptions& options) = 0;
    // A click on the button with this control number.
    virtual void Click(int control) = 0;
    virtual void PressEscape() = 0;
    // As the close button of the title bar does.
    virtual void RequestClose() = 0;
    // How a question box ("是" / "否") is answered from now on; every other
    // box is answered with its OK.
    virtual void AnswerQuestionsWith(bool yes) = 0;
    // Runs the window's events until `count` progress reports have reached
    // the window since the last click; false when the bound passes.
    virtual bool WaitForProgress(int count) = 0;
    // Runs the window's events until `done`; false when the bound passes.
    virtual bool WaitUntil(const std::function<bool()>& done) = 0;
    // The boxes shown so far, in order.
    virtual std::vector<ScenarioBox> Boxes() = 0;
    virtual bool Busy() = 0;
    virtual bool WindowOpen() = 0;
    virtual std::u16string ControlText(int control) = 0;
    // The list's rows, top to bottom.
    virtual std::vector<std::u16string> Rows() = 0;
    // The list's context menu opened on row `row`, and the item of `command`
    // (window/list_menu.h) chosen.
    virtual void ChooseFromListMenu(int row, int command) = 0;
};

namespace scenario {

inline constexpr int kConvert = 1013;

using Failures = std::vector<std::string>;

inline void Expect(Failures& failures, bool ok, const std::string& what) {
    if (!ok) failures.push_back(what);
}

// A long job: `count` PNG images of 2400 x 2400 in `folder` (with its
// trailing separator). Each takes its converter a while, so the job is
// still at work long after its first progress reports have arrived.
inline std::vector<std::u16string> MakeImages(const std::u16string& folder, int count) {
    const std::string image = LargePng(2400, 2400);
    std::vector<std::u16string> paths;
    for (int i = 1; i <= count; ++i) {
        paths.push_back(folder + FormatText(u"图%04d.png", {i}));
        WriteNewFile(paths.back(), image);
    }
    return paths;
}

// What `folder` holds besides `inputs`.
inline std::vector<std::u16string> Others(const std::u16string& folder, const std::vector<std::u16string>& inputs) {
    std::vector<std::u16string> others;
    for (const FolderEntry& entry : ListFolder(folder)) {
        const bool input = std::any_of(inputs.begin(), inputs.end(),
                                       [&](const std::u16string& path) { return PathFileName(path) == entry.name; });
        if (!input) others.push_back(entry.name);
    }
    return others;
}

inline bool CompletePdf(const std::u16string& path) {
    std::string bytes;
    if (ReadWholeFile(path, bytes) != ReadStatus::Ok) return false;
    while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.pop_back();
    return bytes.starts_with("%PDF-") && bytes.ends_with("%%EOF");
}

// Every result beside the inputs is a complete PDF under its own name, and
// fewer than the inputs were written.
inline void OnlyCompletePdfs(Failures& failures, const std::u16string& folder, const std::vector<std::u16string>& inputs) {
    const std::vector<std::u16string> others = Others(folder, inputs);
    Expect(failures, others.size() < inputs.size(), "the job was not stopped early");
    for (const std::u16string& name : others) {
        const bool ok = name.ends_with(u".pdf") && !name.starts_with(u".") && CompletePdf(folder + name);
        Expect(failures, ok, "not a complete PDF: " + ToUtf8(name));
    }
}

}  // namespace scenario

// Esc during a long job (once its third progress report is in) stops it: one
// box titled "已取消", only complete PDFs beside the inputs, the window ready.
inline std::vector<std::string> EscapeCancelsALongJob(WindowDriver& driver, const std::u16string& folder) {
    using namespace scenario;
    Failures failures;
    const std::vector<std::u16string> inputs = MakeImages(folder, 400);
    driver.Open(inputs, JobOptions{});
    driver.Click(kConvert);
    Expect(failures, driver.ControlText(kConvert) == u"取消转换", "the convert button does not offer to cancel");
    Expect(failures, driver.WaitForProgress(3), "no third progress report");
    driver.PressEscape();
    Expect(failures, driver.WaitUntil([&] { return !driver.Busy(); }), "the job did not end");
    const std::vector<ScenarioBox> boxes = driver.Boxes();
    Expect(failures, boxes.size() == 1, "boxes shown: " + std::to_string(boxes.size()));
    if (!boxes.empty()) Expect(failures, boxes[0].title == u"已取消", "box titled " + ToUtf8(boxes[0].title));
    OnlyCompletePdfs(failures, folder, inputs);
    Expect(failures, driver.ControlText(kConvert) == u"一键转换为PDF", "the convert button kept its cancel text");
    return failures;
}

// The merge name "a/b" is refused before any job starts, in a box titled 提示.
inline std::vector<std::string> SlashInMergeNameIsRefused(WindowDriver& driver, const std::u16string& folder) {
    using namespace scenario;
    Failures failures;
    const std::vector<std::u16string> inputs = {folder + u"a.pdf"};
    WriteNewFile(inputs[0], MinimalPdf(1));
    JobOptions options;
    options.merge = true;
    options.mergeName = u"a/b";
    driver.Open(inputs, options);
    driver.Click(kConvert);
    Expect(failures, driver.WaitUntil([&] { return !driver.Boxes().empty(); }), "no box");
    Expect(failures, !driver.Busy(), "a job started");
    const std::vector<ScenarioBox> boxes = driver.Boxes();
    Expect(failures, boxes.size() == 1, "boxes shown: " + std::to_string(boxes.size()));
    if (!boxes.empty()) Expect(failures, boxes[0].title == u"提示", "box titled " + ToUtf8(boxes[0].title));
    Expect(failures, Others(folder, inputs).empty(), "something was written");
    return failures;
}

// Closing during a job asks "正在转换，是否取消并退出？" first: 否 keeps the
// window and the job, which ends with its summary; 是 stops the job and
// closes the window without a summary, leaving only complete PDFs.
inline std::vector<std::string> ClosingDuringAJobAsksFirst(WindowDriver& driver, const std::u16string& folder) {
    using namespace scenario;
    Failures failures;
    const std::vector<std::u16string> inputs = MakeImages(folder, 400);
    driver.Open(inputs, JobOptions{});
    driver.AnswerQuestionsWith(false);
    driver.Click(kConvert);
    Expect(failures, driver.WaitForProgress(2), "no second progress report");
    driver.RequestClose();
    Expect(failures, driver.WindowOpen(), "the window closed without asking");
    Expect(failures, driver.WaitUntil([&] { return !driver.Busy(); }), "the job did not end");
    std::vector<ScenarioBox> boxes = driver.Boxes();
    Expect(failures, boxes.size() == 2, "boxes after 否: " + std::to_string(boxes.size()));
    if (boxes.size() == 2) {
        Expect(failures, boxes[0].text == u"正在转换，是否取消并退出？", "asked " + ToUtf8(boxes[0].text));
        Expect(failures, boxes[1].title == u"转换完成", "summary titled " + ToUtf8(boxes[1].title));
    }
    const std::size_t written = Others(folder, inputs).size();
    Expect(failures, written == inputs.size(), "results after 否: " + std::to_string(written));

    // Again, answered 是 this time (the results get the next free names).
    for (const std::u16string& name : Others(folder, inputs)) RemoveFile(folder + name);
    driver.AnswerQuestionsWith(true);
    driver.Click(kConvert);
    Expect(failures, driver.WaitForProgress(2), "no progress in the second job");
    driver.RequestClose();
    Expect(failures, driver.WaitUntil([&] { return !driver.WindowOpen(); }), "the window did not close");
    boxes = driver.Boxes();
    Expect(failures, boxes.size() == 3, "boxes after 是: " + std::to_string(boxes.size()));
    if (boxes.size() == 3) Expect(failures, boxes[2].text == u"正在转换，是否取消并退出？", "asked " + ToUtf8(boxes[2].text));
    OnlyCompletePdfs(failures, folder, inputs);
    return failures;
}

// The menu's 按名称排序 puts 图1 … 图12, scan9, scan10 and Scan11 in
// natural order, and 倒序 turns the list round.
inline std::vector<std::string> TheMenuPutsTheListInNaturalOrder(WindowDriver& driver, const std::u16string& folder) {
    using namespace scenario;
    Failures failures;
    std::vector<std::u16string> natural = {folder + u"scan9.pdf", folder + u"scan10.pdf", folder + u"Scan11.pdf"};
    for (int i = 1; i <= 12; ++i) natural.push_back(folder + FormatText(u"图%d.pdf", {i}));
    // Restored as saved: in character-code order, as the first versions sorted.
    std::vector<std::u16string> saved = natural;
    std::sort(saved.begin(), saved.end());
    for (const std::u16string& path : saved) WriteNewFile(path, MinimalPdf(1));
    driver.Open(saved, JobOptions{});
    Expect(failures, driver.Rows() == saved, "the restored list is not as saved");
    driver.ChooseFromListMenu(0, kMenuSortByName);
    Expect(failures, driver.Rows() == natural, "按名称排序 did not give the natural order");
    driver.ChooseFromListMenu(0, kMenuReverse);
    Expect(failures, driver.Rows() == std::vector<std::u16string>(natural.rbegin(), natural.rend()),
           "倒序 did not turn the list round");
    return failures;
}

// With an output folder chosen every result goes there and nothing beside
// the sources; the summary names the results.
inline std::vector<std::string> AnOutputFolderTakesTheResults(WindowDriver& driver, const std::u16string& folder) {
    using namespace scenario;
    Failures failures;
    const std::u16string sources = folder + u"来源/", out = folder + u"输出/";
    if (!MakeFolders(sources) || !MakeFolders(out)) return {"no folders for the test"};
    const std::vector<std::u16string> inputs = {sources + u"图2.png", sources + u"图10.png"};
    for (const std::u16string& input : inputs) WriteNewFile(input, TinyPng());
    JobOptions options;
    options.outputFolder = out.substr(0, out.size() - 1);
    driver.Open(inputs, options);
    driver.Click(kConvert);
    Expect(failures, driver.WaitUntil([&] { return !driver.Busy(); }), "the job did not end");
    const std::vector<ScenarioBox> boxes = driver.Boxes();
    Expect(failures, boxes.size() == 1, "boxes shown: " + std::to_string(boxes.size()));
    if (!boxes.empty()) Expect(failures, boxes[0].title == u"转换完成", "summary titled " + ToUtf8(boxes[0].title));
    for (const char16_t* name : {u"图2.pdf", u"图10.pdf"}) {
        Expect(failures, CompletePdf(out + name), "not in the output folder: " + ToUtf8(name));
        if (!boxes.empty())
            Expect(failures, boxes[0].text.find(PathJoin(options.outputFolder, name)) != std::u16string::npos,
                   "the summary does not name " + ToUtf8(name));
    }
    Expect(failures, Others(sources, inputs).empty(), "something was written beside the sources");
    return failures;
}

}  // namespace quillet::test
