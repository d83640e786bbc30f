#include "job/job_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "job/job_fixtures.h"

namespace quillet {
namespace {

using JobFolderTest = test::ScratchFolder;

// A job folder keeps its lock while the job runs; the lock goes with the
// job, however it ends, and the next job then removes the folder.
TEST_F(JobFolderTest, AFolderWhoseJobIsGoneIsRemovedByTheNextJob) {
    JobFolder running;
    running.Create();
    ASSERT_FALSE(running.Path().empty());
    EXPECT_EQ(running.Path().rfind(tmp + u"OrvelQuillet_", 0), 0u);

    // A job that is killed leaves its folder behind.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        JobFolder killed;
        killed.Create();
        WriteNewFile(killed.Path() + u"0001.pdf", "left behind");
        ::_exit(killed.Path().empty() ? 1 : 0);  // no destructor runs, as under SIGKILL
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(Names(u"tmp").size(), 2u);

    JobFolder next;
    next.Create();
    auto name = [](const JobFolder& f) {
        std::u16string path = f.Path().substr(0, f.Path().size() - 1);
        return ToUtf8(path.substr(path.rfind(u'/') + 1));
    };
    std::vector<std::string> expected{name(running), name(next)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(u"tmp"), expected) << "the killed job's folder stays, or a running one went";
    next.Remove();
    running.Remove();
    EXPECT_TRUE(Names(u"tmp").empty());
}

TEST_F(JobFolderTest, OnlyOurOwnStaleJobFoldersAreRemoved) {
    auto age = [&](const std::u16string& relative, int seconds) {
        struct timeval times[2] = {{::time(nullptr) - seconds, 0}, {::time(nullptr) - seconds, 0}};
        ASSERT_EQ(::utimes(NativePath(root + relative).c_str(), times), 0);
    };
    Write(u"tmp/OrvelQuillet_unlocked/lock", "");
    Write(u"tmp/OrvelQuillet_unlocked/0001.pdf", "x");
    Write(u"tmp/OrvelQuillet_old/0001.pdf", "x");  // from before job folders had locks
    age(u"tmp/OrvelQuillet_old", 120);
    Write(u"tmp/OrvelQuillet_young/0001.pdf", "x");  // its job may be about to lock it
    Write(u"tmp/elsewhere/OrvelQuillet_target/lock", "");
    ASSERT_EQ(::symlink("elsewhere/OrvelQuillet_target", NativePath(tmp + u"OrvelQuillet_link").c_str()), 0);
    Write(u"tmp/OrvelQuillet_file", "a file, not a folder");
    Write(u"tmp/Other_folder/lock", "");
    RemoveStaleJobFolders(tmp);
    EXPECT_EQ(Names(u"tmp"), (std::vector<std::string>{"OrvelQuillet_file", "OrvelQuillet_link", "OrvelQuillet_young",
                                                        "Other_folder", "elsewhere"}));
    EXPECT_EQ(Names(u"tmp/elsewhere/OrvelQuillet_target"), (std::vector<std::string>{"lock"}));
}

}  // namespace
}  // namespace quillet
