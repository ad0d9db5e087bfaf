#include "platform/Services.h"

namespace platform {

namespace {
Services* installed = nullptr;
}

Services& Services::Current() {
    // With nothing installed every pointer is null, so callers can test for a service.
    static Services none;
    return installed ? *installed : none;
}

void Services::Install(Services* services) { installed = services; }

}  // namespace platform
