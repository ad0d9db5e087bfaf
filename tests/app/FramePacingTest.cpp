/*
 * Checks three frame pacing functions with tables of plain values, without a window or a clock.
 * PaceFor turns what the player can see into an interval and a draw flag, VsyncHolds judges
 * measured swap times against the refresh interval, and StepsFor cuts the gap between frames into
 * steps for the game.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "app/FramePacing.h"

TEST(FramePacingTest, PaceFollowsWhatThePlayerCanSee) {
    const struct {
        // In order: visible, focused, seconds since the last input, frame cap with 0 for uncapped.
        app::PaceState state;
        double interval;
        bool draw;
        const char* what;
    } cases[] = {
        {{true, true, 0.0, 60}, 1.0 / 60, true, "playing: the display's rate"},
        {{true, true, 4.9, 60}, 1.0 / 60, true, "input a moment ago"},
        {{true, true, 5.0, 60}, 1.0 / 30, true, "left alone: 30 a second"},
        {{true, true, 60.0, 24}, 1.0 / 24, true, "a cap below the idle rate stays"},
        {{true, true, 0.0, 144}, 1.0 / 144, true, "a fast display"},
        {{true, true, 0.0, 0}, 0.0, true, "uncapped"},
        {{true, true, 600.0, 0}, 0.0, true, "uncapped stays uncapped when idle"},
        {{true, false, 0.0, 60}, 0.5, true, "unfocused: 2 a second"},
        {{true, false, 0.0, 0}, 0.5, true, "unfocused even when uncapped"},
        {{false, false, 0.0, 60}, 0.25, false, "minimised: stepped, not drawn"},
        {{false, true, 0.0, 0}, 0.25, false, "hidden though focused"},
    };
    for (const auto& c : cases) {
        app::Pace p = app::PaceFor(c.state);
        EXPECT_DOUBLE_EQ(p.interval, c.interval) << c.what;
        EXPECT_EQ(p.draw, c.draw) << c.what;
    }
}

TEST(FramePacingTest, VsyncHoldsOnlyWhenSwapsWaitForTheDisplay) {
    const double refresh = 1.0 / 60;
    EXPECT_TRUE(app::VsyncHolds(std::vector<double>(20, 1.0 / 60), refresh));
    EXPECT_TRUE(app::VsyncHolds(std::vector<double>(20, 1.0 / 30), refresh)) << "slow frames miss refreshes";
    EXPECT_FALSE(app::VsyncHolds(std::vector<double>(20, 0.002), refresh)) << "swaps that return at once";
    // The mean of these is (2 * 0.5 + 18 * 0.003) / 20, about 0.053 s, well over a refresh, so an
    // average would wrongly report vsync.
    std::vector<double> mostlyFast(20, 0.003);
    mostlyFast[0] = mostlyFast[1] = 0.5;  // the first frames build the scene
    EXPECT_FALSE(app::VsyncHolds(mostlyFast, refresh)) << "a slow start does not pass for vsync";
    // With no swaps measured there is no evidence, so vsync is not assumed.
    EXPECT_FALSE(app::VsyncHolds({}, refresh));
}

TEST(FramePacingTest, StepsCoverTheGapInShortSteps) {
    const struct {
        double gap;
        size_t count;
        double total;
    } cases[] = {
        {1.0 / 60, 1, 1.0 / 60},
        {0.25, 1, 0.25},
        {0.5, 2, 0.5},  // an unfocused frame: the game loses no time
        {0.6, 3, 0.6},
        {30.0, 8, 2.0},  // a stopped process does not play out its pause
        {0.0, 0, 0.0},
    };
    for (const auto& c : cases) {
        std::vector<float> steps = app::StepsFor(c.gap);
        EXPECT_EQ(steps.size(), c.count) << c.gap;
        // The steps are floats, so their sum only comes near the gap. For 30 s it is the cap: 8
        // steps of 0.25 s.
        EXPECT_NEAR(std::accumulate(steps.begin(), steps.end(), 0.0), c.total, 1e-5) << c.gap;
        for (float s : steps) EXPECT_LE(s, app::kMaxStepSeconds + 1e-6) << c.gap;
    }
}
