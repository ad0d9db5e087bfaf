#pragma once
#include <functional>
#include <memory>

#include "platform/Log.h"
#include "platform/MainLoopQueue.h"
#include "platform/PublisherKit.h"

namespace platform {

// The publisher's kit without a network: Initialize posts the ready notice to the queue
// after readyDelaySeconds. The notice goes to whichever listener is set when it fires, so a
// listener may be set after Initialize as long as it is set before then; one set later
// is never called. The listener runs at most once.
class LocalPublisherKit : public PublisherKit {
public:
    LocalPublisherKit(Log* log, MainLoopQueue* queue);

    void SetReadyListener(std::function<void()> onReady) override { listener_ = std::move(onReady); }
    void Initialize() override;

    bool Initialized() const { return initialized_; }
    bool Ready() const { return ready_; }

    double readyDelaySeconds = 0.5;
    bool neverReady = false;  // the kit hangs, as with a blocked network

private:
    Log* log_;
    MainLoopQueue* queue_;
    std::function<void()> listener_;
    bool initialized_ = false;
    bool ready_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform
