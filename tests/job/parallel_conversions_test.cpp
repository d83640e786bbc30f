// The conversions that run ahead of the per-file loop: several office lanes
// at once, each with a converter of its own, and results taken in list order
// whatever order they finish in. A scripted converter stands in for the
// office suite; the real one is tested with LibreOffice in tests/convert.
#include "job/parallel_conversions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "job/job_fixtures.h"

namespace quillet {
namespace {

using namespace std::chrono_literals;

// What the scripted converter does with a file, by its name.
struct Script {
    std::chrono::milliseconds takes{100};
    bool hangs = false;  // until cancelled, or until the "time limit" of 2 s
    bool fails = false;
};

struct Shared {
    std::map<std::string, Script> scripts;
    std::atomic<int> running{0}, mostRunning{0}, converters{0};
    std::mutex mutex;
    std::vector<std::string> finishedOrder;
};

class ScriptedConverter : public OfficeConverter {
public:
    explicit ScriptedConverter(Shared& shared) : shared_(shared) { ++shared_.converters; }

    ConvertResult Convert(OfficeKind, const std::u16string& input, const std::u16string& output,
                          const CancelToken& cancel) override {
        std::string name = ToUtf8(input.substr(input.rfind(u'/') + 1));
        const Script& script = shared_.scripts[name];
        int now = ++shared_.running;
        for (int seen = shared_.mostRunning; now > seen && !shared_.mostRunning.compare_exchange_weak(seen, now);) {
        }
        auto until = std::chrono::steady_clock::now() + (script.hangs ? 2000ms : script.takes);
        while (std::chrono::steady_clock::now() < until && !cancel.IsCancelled())
            std::this_thread::sleep_for(5ms);
        --shared_.running;
        {
            std::lock_guard lock(shared_.mutex);
            shared_.finishedOrder.push_back(name);
        }
        if (cancel.IsCancelled()) return ConvertResult::Failure(u"Word 导出PDF失败（已取消）");
        if (script.hangs) return ConvertResult::Failure(u"Word 导出PDF失败（超时）");
        if (script.fails) return ConvertResult::Failure(u"Word 导出PDF失败");
        WriteNewFile(output, "%PDF-1.4 " + name);
        return ConvertResult::Success();
    }

private:
    Shared& shared_;
};

class ParallelConversionsTest : public test::ScratchFolder {
protected:
    std::vector<ConversionTask> Tasks(const std::vector<std::string>& names) {
        std::vector<ConversionTask> tasks;
        int i = 0;
        for (const std::string& name : names) {
            std::u16string input = Write(u"in/" + FromUtf8(name), "document");
            tasks.push_back({input, root + u"out-" + FromUtf8(std::to_string(++i)) + u".pdf"});
        }
        return tasks;
    }
    ParallelConversions::ConverterFactory Factory() {
        return [this] { return std::make_unique<ScriptedConverter>(shared); };
    }
    Shared shared;
};

TEST_F(ParallelConversionsTest, EightDocumentsOnFourLanesComeBackInListOrderPastASlowAndAHangingOne) {
    const std::vector<std::string> names = {"1.docx", "2-slow.docx", "3.pptx", "4.doc",
                                            "5-hangs.docx", "6.rtf", "7-fails.doc", "8.txt"};
    shared.scripts["2-slow.docx"].takes = 600ms;
    shared.scripts["5-hangs.docx"].hangs = true;
    shared.scripts["7-fails.doc"].fails = true;
    std::vector<ConversionTask> tasks = Tasks(names);

    std::vector<std::u16string> taken;
    {
        ParallelConversions conversions(tasks, Factory(), 4, 2, NeverCancelled());
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            ConvertResult result = conversions.Wait(i);
            taken.push_back(result.ok ? u"ok" : result.errorText);
            if (result.ok) {
                EXPECT_EQ(Read(tasks[i].target), "%PDF-1.4 " + names[i]);
            }
        }
    }
    EXPECT_EQ(taken, (std::vector<std::u16string>{u"ok", u"ok", u"ok", u"ok", u"Word 导出PDF失败（超时）", u"ok",
                                                  u"Word 导出PDF失败", u"ok"}));
    EXPECT_EQ(shared.converters, 4);
    EXPECT_EQ(shared.mostRunning, 4);
    // The hanging document held up one lane only: the three after it were
    // finished by the others long before it gave up.
    EXPECT_EQ(shared.finishedOrder.back(), "5-hangs.docx");
}

TEST_F(ParallelConversionsTest, OneLaneConvertsInListOrder) {
    const std::vector<std::string> names = {"a.docx", "b.pptx", "c.doc"};
    std::vector<ConversionTask> tasks = Tasks(names);
    {
        ParallelConversions conversions(tasks, Factory(), 1, 2, NeverCancelled());
        for (std::size_t i = 0; i < tasks.size(); ++i) EXPECT_TRUE(conversions.Wait(i).ok);
    }
    EXPECT_EQ(shared.converters, 1);
    EXPECT_EQ(shared.mostRunning, 1);
    EXPECT_EQ(shared.finishedOrder, names);
}

TEST_F(ParallelConversionsTest, ACancelRequestEndsTheConversionsInFlightAndStartsNoMore) {
    std::vector<std::string> names;
    for (int i = 1; i <= 8; ++i) {
        names.push_back(std::to_string(i) + ".docx");
        shared.scripts[names.back()].hangs = true;
    }
    std::vector<ConversionTask> tasks = Tasks(names);
    CancelToken cancel;
    std::vector<std::u16string> texts;
    {
        ParallelConversions conversions(tasks, Factory(), 4, 2, cancel);
        while (shared.running < 4) std::this_thread::sleep_for(5ms);
        cancel.Cancel();
        for (std::size_t i = 0; i < tasks.size(); ++i) texts.push_back(conversions.Wait(i).errorText);
    }
    // The four in flight were cut short (none ran into its time limit), the
    // other four never reached a converter.
    std::vector<std::u16string> expected(4, u"Word 导出PDF失败（已取消）");
    expected.resize(8, u"已取消");
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(shared.finishedOrder.size(), 4u);
}

TEST_F(ParallelConversionsTest, OtherFilesRunBesideTheOfficeLanesAndPdfsAreNoTask) {
    std::vector<ConversionTask> tasks = Tasks({"a.docx", "scan.pdf", "x.zip"});
    tasks[1].target.clear();
    ParallelConversions conversions(tasks, Factory(), 4, 2, NeverCancelled());
    EXPECT_TRUE(conversions.Wait(0).ok);
    EXPECT_EQ(conversions.Wait(2).errorText, u"不支持的文件类型");
}

}  // namespace
}  // namespace quillet
