#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "engine/Runtime.h"
#include "platform/FakeClock.h"
#include "platform/LocalCloudServices.h"
#include "platform/LocalHaptics.h"
#include "platform/LocalNotifications.h"
#include "platform/LocalPublisherKit.h"
#include "platform/Logs.h"
#include "platform/MainLoopQueue.h"
#include "platform/MemoryStore.h"
#include "platform/Random.h"
#include "platform/Services.h"

// The real scenes on scriptable services: a store in memory, a fake clock, a seeded
// random source and a log to read. Frames step with a fixed delta, as in the headless game.
struct GameFixture : ::testing::Test {
    platform::MemoryStore store;
    platform::MemoryLog log;
    platform::FakeClock clock;
    platform::Random random{7};
    platform::MainLoopQueue queue;
    platform::LocalHaptics haptics;
    platform::LocalNotifications notifications{&store, &log, &clock, &queue};
    platform::LocalPublisherKit publisher{&log, &queue};
    platform::LocalCloudServices cloud{&log, &queue};
    platform::LocalPushRegistration push{&log, &queue};
    platform::Services services;
    std::unique_ptr<engine::Runtime> rt;

    static constexpr float kFrame = 1.0f / 60.0f;

    GameFixture() {
        services = {&store, &clock, &random, &log, &haptics, &notifications, &publisher, &cloud, &push, &queue};
        platform::Services::Install(&services);
        rt = std::make_unique<engine::Runtime>();
    }
    ~GameFixture() override {
        rt.reset();
        platform::Services::Install(nullptr);
    }

    void Frame(float dt = kFrame) {
        queue.Advance(dt);
        clock.Advance(dt);
        rt->Step(dt);
    }
    void Run(double seconds, float dt = kFrame) {
        double until = rt->time.time + seconds;
        while (rt->time.time < until - 1e-9) Frame(dt);
    }
    // Runs until the condition holds or the game time runs out; true when it held.
    template <class F>
    bool RunUntil(F&& done, double maxSeconds) {
        double until = rt->time.time + maxSeconds;
        while (!done()) {
            if (rt->time.time >= until) return false;
            Frame();
        }
        return true;
    }
};
