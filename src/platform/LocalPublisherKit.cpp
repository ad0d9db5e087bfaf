#include "platform/LocalPublisherKit.h"

#include <utility>

namespace platform {

LocalPublisherKit::LocalPublisherKit(Log* log, MainLoopQueue* queue) : log_(log), queue_(queue) {}

void LocalPublisherKit::Initialize() {
    // A second call is harmless on a device too: the kit initialises once.
    if (initialized_) return;
    initialized_ = true;
    if (log_) log_->Write(neverReady ? "Publisher kit initialising (will never be ready)" : "Publisher kit initialising");
    if (neverReady || !queue_) return;
    std::weak_ptr<bool> alive = alive_;
    queue_->Post(readyDelaySeconds, [this, alive] {
        if (alive.expired()) return;
        ready_ = true;
        if (log_) log_->Write("Publisher kit ready");
        if (listener_) {
            // Moved out first: the listener may replace itself.
            std::function<void()> listener = std::move(listener_);
            listener_ = nullptr;
            listener();
        }
    });
}

}  // namespace platform
