#pragma once
#include <cstdint>

namespace platform {

// 100-ns ticks since 0001-01-01 00:00 of local time.
constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;

class WallClock {
public:
    virtual ~WallClock() = default;
    virtual int64_t NowTicks() const = 0;
};

}  // namespace platform
