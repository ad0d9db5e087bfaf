/*
 * Turns window state and measured times into pacing decisions, keeping no state of its own: how
 * long a frame lasts, whether vsync holds and how a gap is split into steps.
 */
#include "app/FramePacing.h"

#include <algorithm>
#include <cmath>

namespace app {

Pace PaceFor(const PaceState& s) {
    if (!s.visible) return {kHiddenStepSeconds, false};
    if (!s.focused) return {1.0 / kUnfocusedFps, true};
    if (s.fpsCap <= 0) return {0.0, true};
    int fps = s.fpsCap;
    if (s.secondsSinceInput >= kIdleSeconds) fps = std::min(fps, kIdleFps);
    return {1.0 / fps, true};
}

bool VsyncHolds(std::vector<double> periods, double refreshPeriod) {
    if (periods.empty() || !(refreshPeriod > 0)) return false;
    auto mid = periods.begin() + static_cast<long>(periods.size() / 2);
    std::nth_element(periods.begin(), mid, periods.end());
    return *mid >= 0.8 * refreshPeriod;
}

std::vector<float> StepsFor(double gap) {
    std::vector<float> steps;
    if (!(gap > 0)) return steps;
    gap = std::min(gap, kMaxGapSeconds);
    // The 1e-9 keeps rounding noise from adding a step: a gap of 0.5 gives 2 steps of 0.25, and
    // 0.6 gives 3 of 0.2.
    auto n = static_cast<int>(std::ceil(gap / kMaxStepSeconds - 1e-9));
    n = std::max(n, 1);
    steps.assign(static_cast<size_t>(n), static_cast<float>(gap / n));
    return steps;
}

}  // namespace app
