// The job folder on Windows: named as the job folder "OrvelQuillet_%lu_%llu"
// under the temporary path, locked while its job runs, and removed by the
// next job once its job is gone.
#include "job/job_folder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "job/job_fixtures.h"
#include "platform/file_lock.h"
#include "platform/win32/win32_path.h"

namespace quillet {
namespace {

using JobFolderTest = test::ScratchFolder;

// Moves the folder's last change `seconds` into the past.
void Age(const std::u16string& folder, int seconds) {
    HANDLE handle = ::CreateFileW(win32::FileApiPath(folder).c_str(), FILE_WRITE_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER t{{now.dwLowDateTime, now.dwHighDateTime}};
    t.QuadPart -= static_cast<ULONGLONG>(seconds) * 10000000;
    FILETIME past{t.LowPart, t.HighPart};
    EXPECT_TRUE(::SetFileTime(handle, nullptr, nullptr, &past));
    ::CloseHandle(handle);
}

TEST_F(JobFolderTest, NamedByProcessAndTickCountUnderTheTemporaryPath) {
    JobFolder job;
    job.Create();
    ASSERT_FALSE(job.Path().empty());
    const std::u16string expected = TempFolderPath() + u"OrvelQuillet_" + FromUtf8(std::to_string(::GetCurrentProcessId())) + u"_";
    ASSERT_EQ(job.Path().rfind(expected, 0), 0u) << ToUtf8(job.Path());
    const std::u16string tick = job.Path().substr(expected.size(), job.Path().size() - expected.size() - 1);
    EXPECT_FALSE(tick.empty());
    EXPECT_EQ(tick.find_first_not_of(u"0123456789"), std::u16string::npos) << ToUtf8(tick);
    EXPECT_EQ(job.Path().back(), u'\\');
    EXPECT_EQ(Names(u"tmp").size(), 1u);
    job.Remove();
    EXPECT_TRUE(Names(u"tmp").empty());
}

TEST_F(JobFolderTest, FoldersOfJobsThatAreGoneAreRemovedAndRunningOnesKept) {
    // A killed job leaves its folder and its lock file, which no one holds.
    Write(u"tmp/OrvelQuillet_1_100/lock", "");
    Write(u"tmp/OrvelQuillet_1_100/0001.pdf", "left behind");
    // A running job of another process holds its lock.
    Write(u"tmp/OrvelQuillet_2_200/lock", "");
    FileLock running;
    ASSERT_EQ(running.Open(tmp + u"OrvelQuillet_2_200/lock"), FileLock::State::Held);
    // Without a lock: old ones go, a young one may be about to be locked.
    Write(u"tmp/OrvelQuillet_3_300/0001.pdf", "x");
    Age(tmp + u"OrvelQuillet_3_300", 120);
    Write(u"tmp/OrvelQuillet_4_400/0001.pdf", "x");
    Write(u"tmp/Other_5_500/lock", "");

    RemoveStaleJobFolders(tmp);
    std::vector<std::string> left = Names(u"tmp");
    // Wine deletes a file only when its last handle closes, so the folder of
    // the killed job is emptied now and goes at the next job's clean-up.
    if (left.size() == 4) {
        EXPECT_TRUE(Names(u"tmp/OrvelQuillet_1_100").empty());
        RemoveStaleJobFolders(tmp);
        left = Names(u"tmp");
    }
    EXPECT_EQ(left, (std::vector<std::string>{"OrvelQuillet_2_200", "OrvelQuillet_4_400", "Other_5_500"}));
    EXPECT_EQ(Names(u"tmp/OrvelQuillet_2_200"), (std::vector<std::string>{"lock"}));
}

}  // namespace
}  // namespace quillet
