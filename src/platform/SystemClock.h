#pragma once
#include "platform/WallClock.h"

namespace platform {

// The computer's local wall time, including its current UTC offset, shifted by
// `offsetTicks` (zero on a player's machine; tests of time away move it).
class SystemClock : public WallClock {
public:
    int64_t NowTicks() const override;
    void SetOffsetSeconds(double seconds);
    int64_t offsetTicks = 0;
};

}  // namespace platform
