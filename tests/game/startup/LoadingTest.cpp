/*
 * Boots the game from its registered scenes and measures when the game scene opens. A test first
 * sets the delays and failures of the publisher kit, push, cloud and notification services, then
 * calls Boot, which steps frames until the scene changes. Kit readiness decides the timing; push
 * and cloud troubles are logged without stopping start-up.
 */
#include "engine/Runtime.h"
#include "game/GameFixture.h"
#include "game/scene/Scenes.h"
#include "game/startup/LevelManager.h"

namespace {

struct LoadingTest : GameFixture {
    // Stays -1 if Boot's assertion fails, since that leaves Boot alone and the calling test runs
    // on.
    double gameSceneAt = -1;
    void Boot() {
        game::RegisterScenes(*rt);
        ASSERT_TRUE(RunUntil([&] { return rt->activeScene() && rt->activeScene()->buildIndex() == game::kGameSceneIndex; }, 30));
        gameSceneAt = rt->time.time;
    }
};

}  // namespace

TEST_F(LoadingTest, KitReadyAtOnceOpensTheGameSceneThreeSecondsLaterWithoutWaitingForPush) {
    publisher.readyDelaySeconds = 0;
    push.delaySeconds = 100;  // the token is still on its way when the scene opens
    Boot();
    EXPECT_NEAR(gameSceneAt, 3.0, 3 * kFrame);
    EXPECT_FALSE(log.Contains("Permission result"));
    EXPECT_EQ(game::LevelManager::Insatnce, nullptr) << "start-up components end with their scene";
}

TEST_F(LoadingTest, PushFailureIsLoggedAndNothingElseChanges) {
    publisher.readyDelaySeconds = 0.5;
    push.failure = "no network";
    Boot();
    // Half a second for the kit plus the fixed three seconds.
    EXPECT_NEAR(gameSceneAt, 3.5, 3 * kFrame);
    EXPECT_EQ(log.Count("Failed to retrieve a push notification token: no network"), 1u);
    EXPECT_FALSE(notifications.Initialized());
    EXPECT_FALSE(log.Contains("Permission result"));
}

TEST_F(LoadingTest, CloudFailureIsLoggedAndStartUpGoesOn) {
    cloud.initError = "services unreachable";
    Boot();
    EXPECT_TRUE(log.Contains("init error: services unreachable"));
    EXPECT_FALSE(cloud.AnalyticsStarted());
    EXPECT_TRUE(notifications.Initialized()) << "push registration is independent of the cloud";
}

// Answered at once, and after a dialog that stays pending for a second.
struct PermissionTest : LoadingTest, ::testing::WithParamInterface<double> {};

TEST_P(PermissionTest, AnswerLoggedThenScheduleAndBadgeCleared) {
    notifications.SetBadge(3);
    // Left over from before the launch, so there is something to clear.
    notifications.ScheduleAfter({"Come back", "Cars are waiting", 1}, 600);
    notifications.permissionDelaySeconds = GetParam();
    notifications.permissionAnswer = platform::PermissionStatus::Denied;
    Boot();
    // Outlasts the one-second dialog, whose answer may come after the scene opens.
    Run(2.0);
    EXPECT_TRUE(log.Contains("Permission result: Denied"));
    EXPECT_TRUE(notifications.Initialized());
    EXPECT_EQ(notifications.Badge(), 0);
    EXPECT_EQ(notifications.ScheduledCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Loading, PermissionTest, ::testing::Values(0.0, 1.0));

TEST_F(LoadingTest, KitNeverReadyStaysOnTheLoadingScreen) {
    publisher.neverReady = true;
    game::RegisterScenes(*rt);
    // Far beyond the three seconds a ready kit needs.
    Run(20);
    EXPECT_EQ(rt->activeScene()->buildIndex(), game::kStartupSceneIndex);
}
