/*
 * Plays out cloud start-up and push registration locally, with results taken from scripted fields.
 * Each asynchronous call fixes its outcome at once and posts a callback to the queue, which later
 * logs it and hands it to the caller. Analytics starts synchronously, but only after a successful
 * initialisation callback has run. Without a queue the asynchronous calls return and done is never
 * called.
 */
#include "platform/LocalCloudServices.h"

#include <utility>

namespace platform {

LocalCloudServices::LocalCloudServices(Log* log, MainLoopQueue* queue) : log_(log), queue_(queue) {}

void LocalCloudServices::InitializeAsync(std::function<void(std::optional<std::string> error)> done) {
    if (!queue_) return;
    // The outcome is fixed when the call is made, like a request already on its way.
    std::optional<std::string> error = initError;
    // The queue may outlive this object. alive_ dies with it, so an expired pointer stops the
    // callback before it touches any member, and done is then not called.
    std::weak_ptr<bool> alive = alive_;
    queue_->Post(initDelaySeconds, [this, alive, error = std::move(error), done = std::move(done)] {
        if (alive.expired()) return;
        initialized_ = !error;
        if (log_) log_->Write(error ? "Cloud services failed to initialise: " + *error : "Cloud services initialised");
        if (done) done(error);
    });
}

std::optional<std::string> LocalCloudServices::StartAnalytics() {
    if (analyticsError || !initialized_) {
        const std::string error = analyticsError ? *analyticsError : "cloud services not initialised";
        if (log_) log_->Write("Analytics failed to start: " + error);
        return error;
    }
    // Repeated successful starts are harmless and log only once.
    if (!analyticsStarted_ && log_) log_->Write("Analytics started");
    analyticsStarted_ = true;
    return std::nullopt;
}

LocalPushRegistration::LocalPushRegistration(Log* log, MainLoopQueue* queue) : log_(log), queue_(queue) {}

void LocalPushRegistration::RegisterAsync(std::function<void(PushResult)> done) {
    if (!queue_) return;
    // Copied now, so later changes to failure or token do not affect this request.
    PushResult result = failure ? PushResult{false, *failure} : PushResult{true, token};
    std::weak_ptr<bool> alive = alive_;
    queue_->Post(delaySeconds, [this, alive, result = std::move(result), done = std::move(done)] {
        if (alive.expired()) return;
        if (log_) {
            log_->Write(result.ok ? "Push registration succeeded: " + result.tokenOrError
                                  : "Push registration failed: " + result.tokenOrError);
        }
        if (done) done(result);
    });
}

}  // namespace platform
