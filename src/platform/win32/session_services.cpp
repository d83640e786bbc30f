// A Windows worker's session holds GDI+ for its whole job.
#include "platform/session_services.h"

#include "platform/win32/gdiplus_use.h"

namespace quillet {
namespace {

struct GdiplusForSession : SessionResource {
    win32::GdiplusUse gdiplus;
};

}  // namespace

std::unique_ptr<SessionResource> StartSessionServices() { return std::make_unique<GdiplusForSession>(); }

}  // namespace quillet
