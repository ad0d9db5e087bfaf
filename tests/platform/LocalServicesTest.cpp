/*
 * Checks the local implementations of the publisher kit, cloud services and push registration, and
 * the device that bundles them. Results are posted to a MainLoopQueue, so a test starts a request,
 * advances the queue to just short of the delay and then to the delay itself. Outcomes are
 * scripted through public fields set before the request. The device test reaches the same parts
 * through the Services bundle it installs globally.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/LocalCloudServices.h"
#include "platform/LocalDevice.h"
#include "platform/LocalPublisherKit.h"
#include "platform/Logs.h"

using namespace platform;

TEST(PlatformLocalPublisherKit, ListenerSetAfterInitializeIsCalledOnceAfterTheDelay) {
    MainLoopQueue queue;
    LocalPublisherKit kit(nullptr, &queue);
    kit.Initialize();
    int calls = 0;
    // Set after Initialize but before the notice is due, so it is still called. The default delay
    // is 0.5 seconds: nothing at 0.4, the call at 0.4 + 0.1.
    kit.SetReadyListener([&] { ++calls; });
    queue.Advance(0.4);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(kit.Ready());
    queue.Advance(0.1);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(kit.Ready());
    kit.Initialize();  // a second start does not repeat the notice
    queue.Advance(5);
    EXPECT_EQ(calls, 1);
}

// A listener set after the notice gets no replay, so a caller that may come late has to check
// Ready() too.
TEST(PlatformLocalPublisherKit, ListenerSetAfterTheNoticeIsNotCalled) {
    MainLoopQueue queue;
    LocalPublisherKit kit(nullptr, &queue);
    kit.readyDelaySeconds = 0;
    kit.Initialize();
    queue.Advance(0);
    int calls = 0;
    kit.SetReadyListener([&] { ++calls; });
    queue.Advance(5);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(kit.Ready());
}

TEST(PlatformLocalPublisherKit, NeverReadyNeverCalls) {
    MainLoopQueue queue;
    LocalPublisherKit kit(nullptr, &queue);
    kit.neverReady = true;
    int calls = 0;
    kit.SetReadyListener([&] { ++calls; });
    kit.Initialize();
    queue.Advance(3600);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(kit.Ready());
}

TEST(PlatformLocalCloudServices, ResultsArriveThroughTheQueueAfterTheDelay) {
    struct Case {
        std::optional<std::string> initError;
        std::optional<std::string> analyticsError;
        std::optional<std::string> expectedAnalytics;
    };
    // An empty optional means success. A failed initialisation makes StartAnalytics return its own
    // fixed message, even with no analyticsError scripted.
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt},
        {"offline", std::nullopt, "cloud services not initialised"},
        {std::nullopt, "consent missing", "consent missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.initError.value_or("-") + " / " + c.analyticsError.value_or("-"));
        MainLoopQueue queue;
        MemoryLog log;
        LocalCloudServices cloud(&log, &queue);
        cloud.initError = c.initError;
        cloud.analyticsError = c.analyticsError;
        cloud.initDelaySeconds = 1;
        bool done = false;
        std::optional<std::string> error;
        cloud.InitializeAsync([&](std::optional<std::string> e) {
            done = true;
            error = std::move(e);
        });
        queue.Advance(0.9);
        EXPECT_FALSE(done);
        queue.Advance(0.1);
        ASSERT_TRUE(done);
        EXPECT_EQ(error, c.initError);
        EXPECT_EQ(cloud.Initialized(), !c.initError);
        EXPECT_EQ(cloud.StartAnalytics(), c.expectedAnalytics);
        EXPECT_EQ(cloud.AnalyticsStarted(), !c.expectedAnalytics);
    }
}

TEST(PlatformLocalCloudServices, ZeroDelayIsStillNotSynchronous) {
    MainLoopQueue queue;
    LocalCloudServices cloud(nullptr, &queue);
    LocalPushRegistration push(nullptr, &queue);
    cloud.initDelaySeconds = 0;
    push.delaySeconds = 0;
    int calls = 0;
    cloud.InitializeAsync([&](std::optional<std::string>) { ++calls; });
    push.RegisterAsync([&](PushResult) { ++calls; });
    // Even with no delay the callbacks wait for the queue, so a caller can finish its own setup
    // before a result arrives.
    EXPECT_EQ(calls, 0);
    queue.Advance(0);
    EXPECT_EQ(calls, 2);
}

TEST(PlatformLocalPushRegistration, DeliversTokenOrScriptedFailure) {
    struct Case {
        std::optional<std::string> failure;
        bool ok;
        std::string text;
    };
    for (const Case& c : {Case{std::nullopt, true, "local-push-token"}, Case{"no network", false, "no network"}}) {
        MainLoopQueue queue;
        MemoryLog log;
        LocalPushRegistration push(&log, &queue);
        push.failure = c.failure;
        std::optional<PushResult> result;
        push.RegisterAsync([&](PushResult r) { result = r; });
        // Half the delay twice works for whatever positive delay the class starts with.
        queue.Advance(push.delaySeconds * 0.5);
        EXPECT_FALSE(result.has_value());
        queue.Advance(push.delaySeconds * 0.5);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->ok, c.ok);
        // One field carries the token on success and the reason on failure; ok tells which.
        EXPECT_EQ(result->tokenOrError, c.text);
        EXPECT_TRUE(log.Contains(c.text));
    }
}

TEST(PlatformLocalDevice, FillsAndPublishesTheBundle) {
    // Starts with nothing installed, so the same check at the end proves that the destructor took
    // the device out again.
    EXPECT_EQ(Services::Current().store, nullptr);
    // Declared outside the scope, because the device's bundle points to it.
    MemoryLog log;
    {
        LocalDevice device({":memory:", 42, &log});
        const Services& s = device.services;
        for (const void* p : {static_cast<const void*>(s.store), static_cast<const void*>(s.clock),
                              static_cast<const void*>(s.random), static_cast<const void*>(s.log),
                              static_cast<const void*>(s.haptics), static_cast<const void*>(s.notifications),
                              static_cast<const void*>(s.publisher), static_cast<const void*>(s.cloud),
                              static_cast<const void*>(s.push), static_cast<const void*>(s.queue)}) {
            EXPECT_NE(p, nullptr);
        }
        EXPECT_EQ(s.log, &log);
        // Both generators are at their first draw, so equal values show that the seed 42 reached
        // the device's own.
        EXPECT_EQ(device.random.Range(0, 1'000'000), Random(42).Range(0, 1'000'000));

        device.Install();
        // Compares addresses: Current() refers to the device's own bundle, not to a copy, so the
        // bundle must live as long as it is installed.
        EXPECT_EQ(&Services::Current(), &device.services);
        ASSERT_TRUE(Services::Current().store->Set("k", "v"));
        EXPECT_EQ(device.store.Get("k"), "v");

        // Scripting a member shows through the bundle.
        device.push.failure = "no network";
        std::optional<PushResult> result;
        Services::Current().push->RegisterAsync([&](PushResult r) { result = r; });
        device.queue.Advance(1);
        ASSERT_TRUE(result.has_value());
        EXPECT_FALSE(result->ok);
    }
    EXPECT_EQ(Services::Current().store, nullptr) << "a destroyed device must not stay installed";
}
