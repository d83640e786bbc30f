/*
 * Picks the converter for an office file in a fixed order: the caller's own, then the one kept by
 * the current worker session, then a new one for this call alone. The session's converter is
 * created on first use and found again under its key.
 */
#include "convert/office_export.h"

#include <memory>

#include "platform/worker_session.h"

namespace quillet {
namespace {

constexpr const char* kSessionKey = "office-converter";

struct SessionConverter : SessionResource {
    std::unique_ptr<OfficeConverter> converter;
};

OfficeConverter& SessionOfficeConverter(WorkerSession& session) {
    // The unchecked cast relies on nothing but a SessionConverter being attached under this key.
    auto* held = static_cast<SessionConverter*>(session.Find(kSessionKey));
    if (!held) {
        auto resource = std::make_unique<SessionConverter>();
        resource->converter = MakeOfficeConverter(session.JobFolder());
        held = static_cast<SessionConverter*>(session.Attach(kSessionKey, std::move(resource)));
    }
    return *held->converter;
}

}  // namespace

ConvertResult OfficeToPdf(OfficeKind kind, const std::u16string& input, const std::u16string& output,
                          const CancelToken& cancel, OfficeConverter* converter) {
    if (converter) return converter->Convert(kind, input, output, cancel);
    if (WorkerSession* session = WorkerSession::Current())
        return SessionOfficeConverter(*session).Convert(kind, input, output, cancel);
    // The temporary converter lives until the full expression ends, so Convert has returned before
    // it is destroyed.
    return MakeOfficeConverter(u"")->Convert(kind, input, output, cancel);
}

}  // namespace quillet
