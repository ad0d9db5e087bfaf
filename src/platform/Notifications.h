#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform {

struct Notification {
    std::string title;
    std::string text;
    int badge = 0;
    std::string smallIcon;
    std::string largeIcon;
};

enum class PermissionStatus { Pending, Allowed, Denied, NotDetermined };
const char* PermissionStatusName(PermissionStatus s);

class Notifications {
public:
    virtual ~Notifications() = default;
    virtual void Initialize(const std::string& channelId, const std::string& channelName,
                            const std::string& channelDescription) = 0;
    virtual bool Initialized() const = 0;
    // The answer may arrive later; onAnswer runs on the main loop once it has one.
    virtual PermissionStatus RequestPermission(std::function<void(PermissionStatus)> onAnswer) = 0;
    virtual int ScheduleAfter(const Notification& n, double seconds) = 0;
    // At a local calendar time in ticks; repeatTicks 0 means once.
    virtual int ScheduleAt(const Notification& n, int64_t fireTicks, int64_t repeatTicks) = 0;
    virtual void CancelAllScheduled() = 0;
    virtual void CancelAllDelivered() = 0;
    virtual void SetBadge(int count) = 0;
    virtual int Badge() const = 0;
    virtual int ScheduledCount() const = 0;
};

}  // namespace platform
