#pragma once
// A front end for tests: records what the worker reports and checks, while
// the job runs, that its session and private folder are in place.
#include <sys/stat.h>

#include <string>
#include <thread>
#include <vector>

#include "job/conversion_worker.h"
#include "platform/files.h"
#include "platform/worker_session.h"

namespace quillet::test {

class RecordingReporter : public JobReporter {
public:
    // Lives in the session; notes whether the job folder still existed when
    // the session let go of it.
    struct FolderWatch : SessionResource {
        RecordingReporter* owner;
        std::u16string folder;
        FolderWatch(RecordingReporter* o, std::u16string f) : owner(o), folder(std::move(f)) {}
        ~FolderWatch() override { owner->folderAliveAtSessionEnd = GetEntryType(folder) == EntryType::Directory; }
    };

    void PostProgress(std::u16string text) override {
        if (cancel && !cancelAt.empty() && text.rfind(cancelAt, 0) == 0) cancel->Cancel();
        progress.push_back(std::move(text));
        WorkerSession* session = WorkerSession::Current();
        if (!session) {
            progressOutsideSession = true;
            return;
        }
        jobFolder = session->JobFolder();
        struct stat st;
        privateFolder = !jobFolder.empty() && ::stat(NativePath(jobFolder).c_str(), &st) == 0 &&
                        S_ISDIR(st.st_mode) && (st.st_mode & 0777) == 0700;
        if (!session->Find("test-watch"))
            session->Attach("test-watch", std::make_unique<FolderWatch>(this, jobFolder));
    }
    void PostJobDone(std::u16string text, const JobOutcome& result) override {
        ++doneCount;
        done = std::move(text);
        outcome = result;
        sessionAtDone = WorkerSession::Current() != nullptr;
        folderAliveAtDone = !jobFolder.empty() && PathPresent(jobFolder);
        doneThread = std::this_thread::get_id();
    }

    // When set: the cancel request is made as the progress line that starts
    // with `cancelAt` is posted.
    CancelToken* cancel = nullptr;
    std::u16string cancelAt;

    std::vector<std::u16string> progress;
    int doneCount = 0;
    std::u16string done;
    JobOutcome outcome;
    std::u16string jobFolder;
    bool privateFolder = false;
    bool progressOutsideSession = false;
    bool folderAliveAtSessionEnd = false;
    bool sessionAtDone = false;
    bool folderAliveAtDone = false;
    std::thread::id doneThread;
};

}  // namespace quillet::test
