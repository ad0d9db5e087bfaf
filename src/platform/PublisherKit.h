#pragma once
#include <functional>

namespace platform {

// The publisher's kit: initialised at start-up, reports readiness once.
class PublisherKit {
public:
    virtual ~PublisherKit() = default;
    virtual void SetReadyListener(std::function<void()> onReady) = 0;
    virtual void Initialize() = 0;
};

}  // namespace platform
