#pragma once
// What the system keeps running for a worker's session: nothing on Linux;
// GDI+ on Windows, which every image conversion of the job uses.
#include <memory>

#include "platform/worker_session.h"

namespace quillet {

// Null when the system needs nothing for a session.
std::unique_ptr<SessionResource> StartSessionServices();

}  // namespace quillet
