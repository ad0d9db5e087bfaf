/*
 * Exercises the local notification service against an in-memory store, a hand-moved clock and a
 * queue, so time passes when a test advances it. Schedule changes are written to the store, and a
 * second instance made on the same store plays the part of a restart. Due notifications are
 * collected by calling DeliverDue, while permission answers that take time travel through the
 * queue.
 */
#include "platform/LocalNotifications.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "platform/FakeClock.h"
#include "platform/Logs.h"
#include "platform/MemoryStore.h"
#include "platform/Ticks.h"

using namespace platform;

namespace {

// Holds what the service points to, so a Rig must outlive the instances it makes. Calling Make
// again gives a new instance on the same store, log, clock and queue.
struct Rig {
    MemoryStore store;
    MemoryLog log;
    FakeClock clock{TicksFromCivil(2026, 12, 22, 10, 0, 0)};
    MainLoopQueue queue;
    std::unique_ptr<LocalNotifications> Make() {
        return std::make_unique<LocalNotifications>(&store, &log, &clock, &queue);
    }
};

Notification Note(const char* title, int badge = 0) { return Notification{title, "Come back", badge, "", ""}; }

}  // namespace

TEST(PlatformLocalNotifications, ScheduleIsStoredAndSurvivesANewInstance) {
    Rig rig;
    int first = 0, second = 0;
    {
        // The scope destroys the first instance, leaving the store as the link to the second.
        auto n = rig.Make();
        // The clock stands at 10:00:00, so 3600 seconds later is the 11:00:00 expected below.
        first = n->ScheduleAfter(Note("Tank full", 3), 3600);
        second = n->ScheduleAt(Note("Daily bonus"), TicksFromCivil(2026, 12, 23, 9, 0, 0), kTicksPerDay);
        EXPECT_EQ(n->ScheduledCount(), 2);
    }
    EXPECT_TRUE(rig.log.Contains("Scheduled notification 1 \"Tank full\" at 2026-12-22 11:00:00"));
    EXPECT_TRUE(rig.store.Has(LocalNotifications::kStoreKey));

    auto again = rig.Make();
    ASSERT_EQ(again->ScheduledCount(), 2);
    const ScheduledNotification& a = again->Scheduled()[0];
    const ScheduledNotification& b = again->Scheduled()[1];
    EXPECT_EQ(a.id, first);
    EXPECT_EQ(a.notification.title, "Tank full");
    EXPECT_EQ(a.notification.text, "Come back");
    EXPECT_EQ(a.notification.badge, 3);
    EXPECT_EQ(a.fireTicks, TicksFromCivil(2026, 12, 22, 11, 0, 0));
    EXPECT_EQ(a.repeatTicks, 0);
    EXPECT_EQ(b.id, second);
    EXPECT_EQ(b.fireTicks, TicksFromCivil(2026, 12, 23, 9, 0, 0));
    EXPECT_EQ(b.repeatTicks, kTicksPerDay);
    // Ids keep counting after a restart, so log lines never name two notifications alike.
    EXPECT_GT(again->ScheduleAfter(Note("Later"), 60), second);
}

TEST(PlatformLocalNotifications, CancelClearsMemoryAndStoredCopy) {
    Rig rig;
    auto n = rig.Make();
    n->ScheduleAfter(Note("A"), 10);
    n->ScheduleAfter(Note("B"), 20);
    n->CancelAllScheduled();
    EXPECT_EQ(n->ScheduledCount(), 0);
    // The key is removed rather than left holding an empty list.
    EXPECT_FALSE(rig.store.Has(LocalNotifications::kStoreKey));
    EXPECT_EQ(rig.Make()->ScheduledCount(), 0);
    EXPECT_TRUE(rig.log.Contains("Cancelled all scheduled notifications (2)"));
}

TEST(PlatformLocalNotifications, FailedStoreWriteHealsAtTheNextChange) {
    Rig rig;
    auto n = rig.Make();
    rig.store.failWrites = true;
    n->ScheduleAfter(Note("A"), 10);
    EXPECT_EQ(n->ScheduledCount(), 1);  // still scheduled for this run
    rig.store.failWrites = false;
    // The write for B carries the full schedule, so A, whose own write failed, reaches the store
    // with it.
    n->ScheduleAfter(Note("B"), 20);
    EXPECT_EQ(rig.Make()->ScheduledCount(), 2);
}

// One bad entry discards the whole list: the last text has a sound first entry followed by 7 and
// still loads as empty.
TEST(PlatformLocalNotifications, DamagedStoredScheduleStartsEmpty) {
    const char* damaged[] = {
        "not json",
        "{\"id\": 1}",
        "[{\"title\": \"no id or time\"}]",
        "[{\"id\": \"one\", \"fireTicks\": 0}]",
        "[{\"id\": 1, \"fireTicks\": 0}, 7]",
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        Rig rig;
        rig.store.values[LocalNotifications::kStoreKey] = text;
        auto n = rig.Make();
        EXPECT_EQ(n->ScheduledCount(), 0);
        EXPECT_EQ(rig.log.Count("unreadable"), 1u);
        n->ScheduleAfter(Note("fresh"), 5);
        // Scheduling afterwards replaces the damaged text, so the next instance loads one entry.
        EXPECT_EQ(rig.Make()->ScheduledCount(), 1);
    }
}

TEST(PlatformLocalNotifications, DeliveryRemovesOneShotsAndMovesRepeatsPastNow) {
    Rig rig;
    auto n = rig.Make();
    const int64_t start = rig.clock.NowTicks();
    n->ScheduleAfter(Note("Once", 4), 60);
    n->ScheduleAt(Note("Hourly"), start + 30 * kTicksPerSecond, 3600 * kTicksPerSecond);
    EXPECT_EQ(n->DeliverDue(), 0);
    // 10810 seconds pass. The hourly one was due at 30, 3630 and 7230 yet counts as one delivery,
    // so with the one-shot the result is 2. Its next time is 10830, the first one after now.
    rig.clock.Advance(3 * 3600 + 10);  // the hourly one fell due three times meanwhile
    EXPECT_EQ(n->DeliverDue(), 2);
    EXPECT_EQ(n->Badge(), 4);
    ASSERT_EQ(n->ScheduledCount(), 1);
    EXPECT_EQ(n->Scheduled()[0].notification.title, "Hourly");
    EXPECT_EQ(n->Scheduled()[0].fireTicks, start + (3 * 3600 + 30) * kTicksPerSecond);
    EXPECT_EQ(n->Delivered().size(), 2u);
    n->CancelAllDelivered();
    EXPECT_TRUE(n->Delivered().empty());
    // The moved time must be in the store as well, or a restart would deliver the old one again.
    EXPECT_EQ(rig.Make()->Scheduled()[0].fireTicks, start + (3 * 3600 + 30) * kTicksPerSecond);
}

TEST(PlatformLocalNotifications, PermissionWithoutDelayIsAnsweredAtOnce) {
    Rig rig;
    auto n = rig.Make();
    EXPECT_EQ(n->Permission(), PermissionStatus::NotDetermined);
    n->permissionAnswer = PermissionStatus::Denied;
    bool called = false;
    // With no delay the answer is the return value and the callback stays unused; the queue is
    // advanced afterwards to catch a late call.
    EXPECT_EQ(n->RequestPermission([&](PermissionStatus) { called = true; }), PermissionStatus::Denied);
    EXPECT_EQ(n->Permission(), PermissionStatus::Denied);
    rig.queue.Advance(10);
    EXPECT_FALSE(called);
}

TEST(PlatformLocalNotifications, PermissionWithDelayIsPendingThenAnsweredThroughTheQueue) {
    Rig rig;
    auto n = rig.Make();
    n->permissionAnswer = PermissionStatus::Allowed;
    n->permissionDelaySeconds = 2;
    std::optional<PermissionStatus> answer;
    EXPECT_EQ(n->RequestPermission([&](PermissionStatus s) { answer = s; }), PermissionStatus::Pending);
    EXPECT_EQ(n->Permission(), PermissionStatus::Pending);
    // 1.5 seconds fall short of the 2-second delay; the next 0.5 reaches it exactly.
    rig.queue.Advance(1.5);
    EXPECT_FALSE(answer.has_value());
    rig.queue.Advance(0.5);
    EXPECT_EQ(answer, PermissionStatus::Allowed);
    EXPECT_EQ(n->Permission(), PermissionStatus::Allowed);
}

// The queue outlives the instance and still reaches the due time, so the pending answer must
// neither touch the destroyed object nor call back.
TEST(PlatformLocalNotifications, AnswerArrivingAfterDestructionIsDropped) {
    Rig rig;
    bool called = false;
    {
        auto n = rig.Make();
        n->permissionDelaySeconds = 1;
        n->RequestPermission([&](PermissionStatus) { called = true; });
    }
    rig.queue.Advance(5);
    EXPECT_FALSE(called);
}

TEST(PlatformLocalNotifications, InitializeRecordsTheChannel) {
    Rig rig;
    auto n = rig.Make();
    EXPECT_FALSE(n->Initialized());
    n->Initialize("station", "Station", "News from your station");
    EXPECT_TRUE(n->Initialized());
    EXPECT_EQ(n->ChannelId(), "station");
    EXPECT_TRUE(rig.log.Contains("station"));
}

TEST(PlatformLocalNotifications, PermissionStatusNames) {
    EXPECT_STREQ(PermissionStatusName(PermissionStatus::Pending), "Pending");
    EXPECT_STREQ(PermissionStatusName(PermissionStatus::Allowed), "Allowed");
    EXPECT_STREQ(PermissionStatusName(PermissionStatus::Denied), "Denied");
    EXPECT_STREQ(PermissionStatusName(PermissionStatus::NotDetermined), "NotDetermined");
}
