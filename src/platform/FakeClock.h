#pragma once
#include <cmath>

#include "platform/Ticks.h"
#include "platform/WallClock.h"

namespace platform {

// A wall clock that moves only when told to, for tests and scripted runs.
class FakeClock : public WallClock {
public:
    // Defaults to a fixed, ordinary date so runs do not depend on when they happen.
    FakeClock() : ticks_(TicksFromCivil(2026, 1, 1)) {}
    explicit FakeClock(int64_t ticks) : ticks_(ticks) {}

    int64_t NowTicks() const override { return ticks_; }
    void SetTicks(int64_t ticks) { ticks_ = ticks; }
    void Advance(double seconds) { ticks_ += std::llround(seconds * static_cast<double>(kTicksPerSecond)); }
    void AdvanceTicks(int64_t ticks) { ticks_ += ticks; }

private:
    int64_t ticks_;
};

}  // namespace platform
