#include "platform/Random.h"

#include <algorithm>
#include <limits>

namespace platform {

// Both draws work on the engine's raw 64-bit output rather than std distributions, whose
// algorithms differ between standard libraries; a seed then replays the same game anywhere.

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Reject the lowest (2^64 mod span) values so every result is equally likely.
    const uint64_t threshold = (0 - span) % span;
    uint64_t x = engine_();
    while (x < threshold) x = engine_();
    return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(x % span));
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (!(maxInclusive > minInclusive)) return minInclusive;  // also catches NaN
    constexpr uint64_t kSteps = (uint64_t{1} << 24) - 1;
    const uint64_t bits = engine_() >> 40;  // top 24 bits: 0 .. kSteps
    if (bits == kSteps) return maxInclusive;
    const double t = static_cast<double>(bits) / static_cast<double>(kSteps);
    const double value = minInclusive + (static_cast<double>(maxInclusive) - minInclusive) * t;
    return std::clamp(static_cast<float>(value), minInclusive, maxInclusive);
}

}  // namespace platform
