#include "platform/SystemClock.h"

#include <cmath>
#include <ctime>

#include "platform/Ticks.h"

namespace platform {

int64_t SystemClock::NowTicks() const {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    const time_t seconds = now.tv_sec;
    // The offset is looked up each call so a daylight-saving change shows up at once.
    const long offset = localtime_r(&seconds, &local) ? local.tm_gmtoff : 0;
    return kUnixEpochTicks + (int64_t{now.tv_sec} + offset) * kTicksPerSecond + now.tv_nsec / 100 + offsetTicks;
}

void SystemClock::SetOffsetSeconds(double seconds) {
    offsetTicks = static_cast<int64_t>(std::llround(seconds * static_cast<double>(kTicksPerSecond)));
}

}  // namespace platform
