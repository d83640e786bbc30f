// Linux needs nothing running for a worker's session.
#include "platform/session_services.h"

namespace quillet {

std::unique_ptr<SessionResource> StartSessionServices() { return nullptr; }

}  // namespace quillet
