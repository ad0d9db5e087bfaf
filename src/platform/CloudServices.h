#pragma once
#include <functional>
#include <optional>
#include <string>

namespace platform {

// Cloud services with analytics. An empty error means success.
class CloudServices {
public:
    virtual ~CloudServices() = default;
    virtual void InitializeAsync(std::function<void(std::optional<std::string> error)> done) = 0;
    virtual std::optional<std::string> StartAnalytics() = 0;
    virtual bool AnalyticsStarted() const = 0;
};

struct PushResult {
    bool ok = false;
    std::string tokenOrError;  // the token on success, the failure's text otherwise
};

class PushRegistration {
public:
    virtual ~PushRegistration() = default;
    virtual void RegisterAsync(std::function<void(PushResult)> done) = 0;
};

}  // namespace platform
