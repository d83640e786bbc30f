/*
 * Gives an export the helper it should talk to: the one kept in the current worker session while
 * it is alive, otherwise a newly started one that is kept there for the next file. Without a
 * session nothing is kept, and the returned pointer is the helper's only owner.
 */
#include "platform/office/office_host.h"

#include "platform/files.h"
#include "platform/utf.h"
#include "platform/worker_session.h"

namespace quillet {
namespace {

constexpr const char* kSessionKey = "office-helper";

struct SessionHelper : SessionResource {
    std::shared_ptr<OfficeHelper> helper;
};

std::string TempParent() { return ToUtf8(TempFolderPath()); }

}  // namespace

std::shared_ptr<OfficeHelper> AcquireOfficeHelper(const OfficeInstallation& installation) {
    WorkerSession* session = WorkerSession::Current();
    if (!session) return OfficeHelper::Start(installation, TempParent());

    // The cast holds only while nothing but a SessionHelper is attached under this key.
    auto* held = static_cast<SessionHelper*>(session->Find(kSessionKey));
    if (held && held->helper && held->helper->Alive()) return held->helper;
    // Drop a dead helper first, so its folder is gone before the next starts.
    session->Release(kSessionKey);
    std::string parent = session->JobFolder().empty() ? TempParent() : ToUtf8(session->JobFolder());
    std::shared_ptr<OfficeHelper> helper = OfficeHelper::Start(installation, parent);
    if (!helper) return nullptr;
    auto resource = std::make_unique<SessionHelper>();
    resource->helper = helper;
    session->Attach(kSessionKey, std::move(resource));
    return helper;
}

}  // namespace quillet
