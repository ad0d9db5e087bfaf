/*
 * Keeps a list of pending notifications in memory and mirrors it to the key-value store as one
 * JSON array. The constructor loads the list, and scheduling, cancelling or delivering changes it
 * and then saves it whole. Nothing fires by itself: due entries move to the delivered list only
 * when DeliverDue is called. Delivered entries, the badge and the permission live in memory only
 * and start afresh with each object.
 */
#include "platform/LocalNotifications.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/Ticks.h"

namespace platform {

namespace {

// The repeat is shown in whole seconds by integer division, so one under a second reads "every 0
// s".
std::string Describe(const ScheduledNotification& s) {
    std::string line = "notification " + std::to_string(s.id) + " \"" + s.notification.title + "\" at " +
                       FormatTicks(s.fireTicks);
    if (s.repeatTicks > 0) line += " every " + std::to_string(s.repeatTicks / kTicksPerSecond) + " s";
    return line;
}

}  // namespace

LocalNotifications::LocalNotifications(KeyValueStore* store, Log* log, WallClock* clock, MainLoopQueue* queue)
    : store_(store), log_(log), clock_(clock), queue_(queue) {
    Load();
}

void LocalNotifications::Write(const std::string& line) {
    if (log_) log_->Write(line);
}

int64_t LocalNotifications::Now() const { return clock_ ? clock_->NowTicks() : 0; }

// An entry must have id and fireTicks; the other fields fall back to defaults when absent. A
// missing required field or a wrong type throws, which discards the whole list, not just that
// entry.
void LocalNotifications::Load() {
    if (!store_) return;
    const std::optional<std::string> text = store_->Get(kStoreKey);
    if (!text) return;
    // A damaged schedule only costs the pending reminders; the game schedules afresh.
    try {
        const nlohmann::json list = nlohmann::json::parse(*text);
        for (const nlohmann::json& item : list) {
            ScheduledNotification s;
            s.id = item.at("id").get<int>();
            s.notification.title = item.value("title", "");
            s.notification.text = item.value("text", "");
            s.notification.badge = item.value("badge", 0);
            s.notification.smallIcon = item.value("smallIcon", "");
            s.notification.largeIcon = item.value("largeIcon", "");
            s.fireTicks = item.at("fireTicks").get<int64_t>();
            s.repeatTicks = item.value("repeatTicks", int64_t{0});
            scheduled_.push_back(std::move(s));
        }
    } catch (const nlohmann::json::exception& e) {
        // Entries read before the exception are already in the list, so they are dropped too.
        scheduled_.clear();
        Write(std::string("Notification schedule unreadable, starting empty (") + e.what() + ")");
    }
    // Numbering resumes above the highest stored id: with 3 and 7 loaded, the next is 8. An empty
    // list leaves it at 1.
    for (const ScheduledNotification& s : scheduled_) nextId_ = std::max(nextId_, s.id + 1);
}

void LocalNotifications::Save() {
    if (!store_) return;
    // An empty schedule is stored as no key at all, which Load reads as nothing pending.
    if (scheduled_.empty()) {
        store_->Delete(kStoreKey);
        return;
    }
    nlohmann::json list = nlohmann::json::array();
    for (const ScheduledNotification& s : scheduled_) {
        list.push_back({{"id", s.id},
                        {"title", s.notification.title},
                        {"text", s.notification.text},
                        {"badge", s.notification.badge},
                        {"smallIcon", s.notification.smallIcon},
                        {"largeIcon", s.notification.largeIcon},
                        {"fireTicks", s.fireTicks},
                        {"repeatTicks", s.repeatTicks}});
    }
    // The whole list is written each time, so a failed write heals at the next change.
    store_->Set(kStoreKey, list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void LocalNotifications::Initialize(const std::string& channelId, const std::string& channelName,
                                    const std::string& channelDescription) {
    initialized_ = true;
    channelId_ = channelId;
    Write("Notification channel \"" + channelId + "\" (" + channelName + "): " + channelDescription);
}

PermissionStatus LocalNotifications::RequestPermission(std::function<void(PermissionStatus)> onAnswer) {
    // Copied now, so changing permissionAnswer while the request is pending does not alter this
    // answer.
    const PermissionStatus answer = permissionAnswer;
    if (permissionDelaySeconds <= 0 || !queue_) {
        permission_ = answer;
        Write(std::string("Notification permission: ") + PermissionStatusName(answer));
        return answer;
    }
    permission_ = PermissionStatus::Pending;
    Write("Notification permission requested");
    std::weak_ptr<bool> alive = alive_;
    queue_->Post(permissionDelaySeconds, [this, alive, answer, onAnswer = std::move(onAnswer)] {
        if (alive.expired()) return;
        // Set before the callback runs, so onAnswer already sees the new status through
        // Permission().
        permission_ = answer;
        Write(std::string("Notification permission: ") + PermissionStatusName(answer));
        if (onAnswer) onAnswer(answer);
    });
    return PermissionStatus::Pending;
}

int LocalNotifications::ScheduleAfter(const Notification& n, double seconds) {
    // Negative and NaN delays fail the comparison and become 0, making the notification due at the
    // next DeliverDue.
    const double delay = seconds > 0 ? seconds : 0.0;
    return ScheduleAt(n, Now() + std::llround(delay * static_cast<double>(kTicksPerSecond)), 0);
}

int LocalNotifications::ScheduleAt(const Notification& n, int64_t fireTicks, int64_t repeatTicks) {
    // A fireTicks in the past is accepted and comes due at the next DeliverDue. A negative repeat
    // is stored as 0, meaning once.
    ScheduledNotification s{nextId_++, n, fireTicks, repeatTicks > 0 ? repeatTicks : 0};
    Write("Scheduled " + Describe(s));
    scheduled_.push_back(std::move(s));
    Save();
    return scheduled_.back().id;
}

void LocalNotifications::CancelAllScheduled() {
    Write("Cancelled all scheduled notifications (" + std::to_string(scheduled_.size()) + ")");
    // nextId_ is left alone, so ids are not reused by this object.
    scheduled_.clear();
    Save();
}

void LocalNotifications::CancelAllDelivered() {
    Write("Cleared delivered notifications (" + std::to_string(delivered_.size()) + ")");
    delivered_.clear();
}

void LocalNotifications::SetBadge(int count) {
    if (count == badge_) return;
    badge_ = count;
    Write("Badge " + std::to_string(count));
}

int LocalNotifications::DeliverDue() {
    const int64_t now = Now();
    int shown = 0;
    std::vector<ScheduledNotification> remaining;
    for (ScheduledNotification& s : scheduled_) {
        // An entry whose time equals now counts as due.
        if (s.fireTicks > now) {
            remaining.push_back(std::move(s));
            continue;
        }
        ++shown;
        Write("Delivered " + Describe(s));
        if (s.notification.badge > 0) badge_ = s.notification.badge;
        // Copied rather than moved, because a repeating entry is still needed below; the copy
        // keeps the time it was due.
        delivered_.push_back(s);
        // With fireTicks 100, a repeat of 30 and now 175, the step is (75 / 30 + 1) * 30 = 90,
        // giving 190. The added 1 keeps the result after now even when delivery is exactly on
        // time.
        if (s.repeatTicks > 0) {
            // Missed repeats collapse into this one showing, as a phone does after being off.
            s.fireTicks += ((now - s.fireTicks) / s.repeatTicks + 1) * s.repeatTicks;
            remaining.push_back(std::move(s));
        }
    }
    scheduled_ = std::move(remaining);
    // With nothing shown the list is unchanged, so the store is not written on idle calls.
    if (shown > 0) Save();
    return shown;
}

}  // namespace platform
