/*
 * Feeds frame durations into FrameTimes and checks its percentiles against an exact sort, then
 * checks that empty and absurd input still gives usable numbers.
 */
#include "app/FrameTimes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

TEST(FrameTimes, PercentilesMatchAnExactSortWithinOnePercent) {
    std::mt19937 rng(5);
    std::lognormal_distribution<double> busy(std::log(30.0), 0.4);  // µs, as frames of a busy site
    std::vector<double> all;
    app::FrameTimes times;
    for (int i = 0; i < 200'000; ++i) {
        const double t = i % 500 == 0 ? 9'000.0 : busy(rng);  // a hitch now and then
        all.push_back(t);
        times.Add(t);
    }
    std::sort(all.begin(), all.end());
    for (const double p : {0.0, 0.5, 0.9, 0.99, 0.999, 1.0}) {
        SCOPED_TRACE(p);
        // Nearest rank. The 400 hitches are the top 0.2%, so 0.999 lands on 9000 while 0.99 is
        // still a busy frame.
        const double exact = all[static_cast<size_t>(p * static_cast<double>(all.size() - 1) + 0.5)];
        EXPECT_NEAR(times.Percentile(p), exact, exact * 0.01);
    }
    EXPECT_EQ(times.count(), all.size());
}

TEST(FrameTimes, EmptyAndOutOfRangeTimesStayReadable) {
    app::FrameTimes times;
    EXPECT_EQ(times.Percentile(0.5), 0);
    times.Add(0);
    times.Add(-3);
    times.Add(1e12);
    // Zero and negative times are counted too, but read back as a small positive value.
    EXPECT_GT(times.Percentile(0), 0);
    EXPECT_GE(times.Percentile(1), 1e8);
}
