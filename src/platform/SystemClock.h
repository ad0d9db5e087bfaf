#pragma once
#include "platform/WallClock.h"

namespace platform {

// The computer's local wall time, including its current UTC offset.
class SystemClock : public WallClock {
public:
    int64_t NowTicks() const override;
};

}  // namespace platform
