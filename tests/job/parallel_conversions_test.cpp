// The conversions that run ahead of the per-file loop: several office lanes
// at once, each with a converter of its own, and results taken in list order
// whatever order they finish in. A scripted converter stands in for the
// office suite; the real one is tested with LibreOffice in tests/convert.
#include "job/parallel_conversions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "job/job_fixtures.h"

namespace quillet {
namespace {

using namespace std::chrono_literals;

// What the scripted converter does with a file, by its name.
struct Script {
    std::chrono::milliseconds takes{100};
    // Until cancelled, or until every other document has finished (then it
    // "runs into its time limit"): a hang that holds up more than its own
    // lane never ends before the bound, and the test sees the wrong order.
    bool hangs = false;
    bool fails = false;
};

struct Shared {
    std::map<std::string, Script> scripts;
    std::atomic<int> running{0}, mostRunning{0}, converters{0};
    std::mutex mutex;
    std::condition_variable finished;
    std::vector<std::string> finishedOrder;
    std::size_t documents = 0;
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
        if (script.hangs) {
            // The bound only keeps a wrong implementation from hanging the test.
            auto until = std::chrono::steady_clock::now() + 120s;
            std::unique_lock lock(shared_.mutex);
            while (!cancel.IsCancelled() && shared_.finishedOrder.size() + 1 < shared_.documents &&
                   std::chrono::steady_clock::now() < until)
                shared_.finished.wait_for(lock, 5ms);
        } else {
            auto until = std::chrono::steady_clock::now() + script.takes;
            while (std::chrono::steady_clock::now() < until && !cancel.IsCancelled())
                std::this_thread::sleep_for(5ms);
        }
        --shared_.running;
        {
            std::lock_guard lock(shared_.mutex);
            shared_.finishedOrder.push_back(name);
        }
        shared_.finished.notify_all();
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
    shared.documents = names.size();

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
    // finished by the others while it hung.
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
    shared.documents = names.size();
    CancelToken cancel;
    std::vector<std::u16string> texts;
    {
        ParallelConversions conversions(tasks, Factory(), 4, 2, cancel);
        for (int k = 0; k < 24000 && shared.running < 4; ++k) std::this_thread::sleep_for(5ms);
        ASSERT_EQ(shared.running, 4);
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
