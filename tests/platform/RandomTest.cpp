/*
 * Holds the random generator to its rules: a seed replays the same mixed run of int and float
 * draws, whole numbers exclude the maximum, floats may reach it, and an empty or reversed range
 * gives the minimum. Ranges at the limits of int and float are drawn thousands of times to catch
 * overflow.
 */
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <set>
#include <vector>

using platform::Random;

namespace {

// Alternates the int and float overloads, picked by the literals' types, so a comparison also
// covers how the two kinds of draw follow each other.
std::vector<double> Draws(Random& r) {
    std::vector<double> out;
    for (int i = 0; i < 20; ++i) {
        out.push_back(r.Range(0, 1000));
        out.push_back(r.Range(-1.0f, 1.0f));
    }
    return out;
}

}  // namespace

TEST(PlatformRandom, SameSeedReplaysTheSameSequence) {
    Random a(42), b(42), c(43);
    const auto first = Draws(a);
    EXPECT_EQ(first, Draws(b));
    EXPECT_NE(first, Draws(c));
    a.Seed(42);
    EXPECT_EQ(first, Draws(a));
}

TEST(PlatformRandom, SequenceIsPinnedForSavedSeeds) {
    // Draws come from the engine's raw bits, not std distributions, so a seed gives these
    // values with any standard library. A change here breaks replays of recorded seeds.
    Random r(7);
    std::vector<int> ints;
    for (int i = 0; i < 6; ++i) ints.push_back(r.Range(0, 100));
    // Drawn after the six whole numbers, so its value also depends on how far they moved the
    // generator.
    const float f = r.Range(0.0f, 1.0f);
    EXPECT_EQ(ints, (std::vector<int>{15, 50, 78, 46, 21, 28}));
    EXPECT_FLOAT_EQ(f, 0.832522978f);
}

TEST(PlatformRandom, WholeNumbersStayInHalfOpenRange) {
    struct Case {
        int min, max;
    };
    for (const Case c : {Case{0, 1}, Case{-3, 3}, Case{10, 13}, Case{INT_MIN, INT_MAX}, Case{INT_MIN, INT_MIN + 2}}) {
        Random r(5);
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int v = r.Range(c.min, c.max);
            ASSERT_GE(v, c.min) << c.min << ".." << c.max;
            ASSERT_LT(v, c.max) << c.min << ".." << c.max;
            seen.insert(v);
        }
        // Ranges up to six wide must show each value; with 2000 draws a missing one is practically
        // impossible. The width is taken in long long, since INT_MAX - INT_MIN does not fit an
        // int.
        if (static_cast<long long>(c.max) - c.min <= 6) {
            EXPECT_EQ(static_cast<long long>(seen.size()), static_cast<long long>(c.max) - c.min)
                << "every value of " << c.min << ".." << c.max << " should appear";
        }
    }
}

TEST(PlatformRandom, EmptyOrReversedRangesGiveTheMinimum) {
    Random r(1);
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(5, 3), 5);
    EXPECT_EQ(r.Range(2.5f, 2.5f), 2.5f);
    EXPECT_EQ(r.Range(2.5f, 1.0f), 2.5f);
}

TEST(PlatformRandom, FloatsStayInClosedRange) {
    struct Case {
        float min, max;
    };
    const float justAboveOne = std::nextafter(1.0f, 2.0f);
    for (const Case c : {Case{0.0f, 1.0f}, Case{-10.0f, -9.5f}, Case{1.0f, justAboveOne}, Case{-FLT_MAX, FLT_MAX},
                         Case{1e-30f, 3e38f}}) {
        Random r(9);
        // Taken in double, because the width from -FLT_MAX to FLT_MAX overflows a float.
        const double span = static_cast<double>(c.max) - c.min;
        // Starting at the opposite ends lets the draws pull both inwards from the first one on.
        float lo = c.max, hi = c.min;
        for (int i = 0; i < 5000; ++i) {
            const float v = r.Range(c.min, c.max);
            ASSERT_TRUE(std::isfinite(v));
            ASSERT_GE(v, c.min);
            ASSERT_LE(v, c.max);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        // The draws spread over the range rather than sticking to one end.
        if (span > 1e-3) {
            // For 0 to 1 this asks for a draw below 0.01 and one above 0.99 among 5000.
            EXPECT_LT(lo, c.min + span * 0.01) << c.min << ".." << c.max;
            EXPECT_GT(hi, c.max - span * 0.01) << c.min << ".." << c.max;
        }
    }
}
