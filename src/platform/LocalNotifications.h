#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/MainLoopQueue.h"
#include "platform/Notifications.h"
#include "platform/WallClock.h"

namespace platform {

struct ScheduledNotification {
    int id = 0;
    Notification notification;
    int64_t fireTicks = 0;
    int64_t repeatTicks = 0;  // 0 = once
};

// Local notifications without an operating system behind them: the schedule is kept in the
// store (so it outlives the process, as it would on a device) and every change is logged.
// The permission dialog is scripted through permissionAnswer and permissionDelaySeconds.
class LocalNotifications : public Notifications {
public:
    static constexpr const char* kStoreKey = "notifications.schedule";

    // Any pointer may be null: no persistence, no log, the clock reads 0, answers come at once.
    LocalNotifications(KeyValueStore* store, Log* log, WallClock* clock, MainLoopQueue* queue);

    void Initialize(const std::string& channelId, const std::string& channelName,
                    const std::string& channelDescription) override;
    bool Initialized() const override { return initialized_; }
    // With no delay the answer is returned at once and onAnswer is not called; with a delay
    // this returns Pending and onAnswer receives the answer through the queue.
    PermissionStatus RequestPermission(std::function<void(PermissionStatus)> onAnswer) override;
    int ScheduleAfter(const Notification& n, double seconds) override;
    int ScheduleAt(const Notification& n, int64_t fireTicks, int64_t repeatTicks) override;
    void CancelAllScheduled() override;
    void CancelAllDelivered() override;
    void SetBadge(int count) override;
    int Badge() const override { return badge_; }
    int ScheduledCount() const override { return static_cast<int>(scheduled_.size()); }

    // Shows every notification whose time has come by the wall clock: it moves to the
    // delivered list, a repeating one moves on to its next time after now, and a badge on
    // it becomes the app's badge. Returns how many were shown.
    int DeliverDue();

    PermissionStatus Permission() const { return permission_; }
    const std::string& ChannelId() const { return channelId_; }
    const std::vector<ScheduledNotification>& Scheduled() const { return scheduled_; }
    const std::vector<ScheduledNotification>& Delivered() const { return delivered_; }

    PermissionStatus permissionAnswer = PermissionStatus::Allowed;
    double permissionDelaySeconds = 0;

private:
    void Load();
    void Save();
    void Write(const std::string& line);
    int64_t Now() const;

    KeyValueStore* store_;
    Log* log_;
    WallClock* clock_;
    MainLoopQueue* queue_;
    bool initialized_ = false;
    std::string channelId_;
    PermissionStatus permission_ = PermissionStatus::NotDetermined;
    int badge_ = 0;
    int nextId_ = 1;
    std::vector<ScheduledNotification> scheduled_;
    std::vector<ScheduledNotification> delivered_;
    // Queued answers hold this weakly, so one arriving after destruction is dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform
