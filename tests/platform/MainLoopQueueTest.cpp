/*
 * Pins down the order in which a MainLoopQueue runs delayed callbacks when time is advanced by
 * hand. Items go by due time and ties by posting order. Callbacks may post more work, whose delay
 * counts from the running item's due time rather than from the end of the Advance.
 */
#include "platform/MainLoopQueue.h"

#include <gtest/gtest.h>

#include <string>

using platform::MainLoopQueue;

TEST(PlatformMainLoopQueue, RunsByDueTimeThenPostOrder) {
    MainLoopQueue queue;
    std::string trace;
    queue.Post(2.0, [&] { trace += 'a'; });
    queue.Post(1.0, [&] { trace += 'b'; });
    queue.Post(1.0, [&] { trace += 'c'; });
    queue.Post(0.0, [&] { trace += 'd'; });
    queue.Post(-5.0, [&] { trace += 'e'; });  // a negative delay is "now", not earlier than now
    // d and e are due at 0, b and c at 1 and a at 2, which gives d e b c a.
    queue.Advance(5.0);
    EXPECT_EQ(trace, "debca");
    EXPECT_TRUE(queue.Empty());
}

TEST(PlatformMainLoopQueue, ItemRunsOnceItsDueTimeIsReachedExactly) {
    MainLoopQueue queue;
    int runs = 0;
    queue.Post(1.0, [&] { ++runs; });
    queue.Advance(0.5);
    EXPECT_EQ(runs, 0);
    queue.Advance(0.5);
    EXPECT_EQ(runs, 1);
    queue.Advance(10.0);
    EXPECT_EQ(runs, 1);
}

TEST(PlatformMainLoopQueue, FollowUpsRunInThisAdvanceOnlyWhenAlreadyDue) {
    MainLoopQueue queue;
    std::string trace;
    double seenNow = -1;
    queue.Post(1.0, [&] {
        seenNow = queue.Now();
        trace += '1';
        queue.Post(0.0, [&] { trace += 'z'; });    // due now: same Advance
        queue.Post(0.5, [&] { trace += 'l'; });    // due after this Advance's end: a later one
    });
    queue.Advance(1.0);
    EXPECT_DOUBLE_EQ(seenNow, 1.0);
    EXPECT_EQ(trace, "1z");
    queue.Advance(0.5);
    EXPECT_EQ(trace, "1zl");
}

TEST(PlatformMainLoopQueue, OneLongAdvanceMatchesManyShortOnes) {
    // A chain of delayed follow-ups must not depend on how the frame loop slices time.
    auto run = [](double step, int steps) {
        MainLoopQueue queue;
        std::string trace;
        // Captured by reference so it can post itself again; it has to outlive the Advance calls
        // below.
        std::function<void()> tick = [&] {
            trace += std::to_string(static_cast<int>(queue.Now() * 10)) + ' ';
            // Due times are 0.1, 0.4, 0.7, 1.0 and 1.3. The trace reaches 12 characters with "13
            // ", so the chain ends there.
            if (trace.size() < 12) queue.Post(0.3, tick);
        };
        queue.Post(0.1, tick);
        for (int i = 0; i < steps; ++i) queue.Advance(step);
        return trace;
    };
    EXPECT_EQ(run(10.0, 1), run(0.05, 200));
    EXPECT_EQ(run(10.0, 1), "1 4 7 10 13 ");
}

TEST(PlatformMainLoopQueue, ZeroDelayChainsDrainWithinOneAdvance) {
    MainLoopQueue queue;
    int count = 0;
    std::function<void()> step = [&] {
        // The limit is what lets Advance(0.0) return, as due follow-ups run within the same call.
        if (++count < 100) queue.Post(0.0, step);
    };
    queue.Post(0.0, step);
    queue.Advance(0.0);
    EXPECT_EQ(count, 100);
    EXPECT_TRUE(queue.Empty());
}
