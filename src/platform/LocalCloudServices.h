#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/CloudServices.h"
#include "platform/Log.h"
#include "platform/MainLoopQueue.h"

namespace platform {

// Cloud services without a network. Results always arrive through the queue, never inside
// the call, as they do on a device; the scripted fields decide what arrives.
class LocalCloudServices : public CloudServices {
public:
    LocalCloudServices(Log* log, MainLoopQueue* queue);

    void InitializeAsync(std::function<void(std::optional<std::string> error)> done) override;
    // Refused until initialisation has succeeded.
    std::optional<std::string> StartAnalytics() override;
    bool AnalyticsStarted() const override { return analyticsStarted_; }
    bool Initialized() const { return initialized_; }

    std::optional<std::string> initError;
    double initDelaySeconds = 0.25;
    std::optional<std::string> analyticsError;

private:
    Log* log_;
    MainLoopQueue* queue_;
    bool initialized_ = false;
    bool analyticsStarted_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Push registration without a network; the token or the failure arrives through the queue.
class LocalPushRegistration : public PushRegistration {
public:
    LocalPushRegistration(Log* log, MainLoopQueue* queue);

    void RegisterAsync(std::function<void(PushResult)> done) override;

    std::optional<std::string> failure;
    double delaySeconds = 0.5;
    std::string token = "local-push-token";

private:
    Log* log_;
    MainLoopQueue* queue_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform
