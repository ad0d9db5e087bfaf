/*
 * Maps a bot player's name to its kind and tells from the clock alone whether that player has the
 * game open or acts.
 */
#include "app/PlayerProfile.h"

#include <cmath>

namespace app {

std::optional<PlayerKind> PlayerKindNamed(std::string_view name) {
    if (name == "greedy") return PlayerKind::Greedy;
    if (name == "casual") return PlayerKind::Casual;
    if (name == "idle") return PlayerKind::Idle;
    return std::nullopt;
}

bool PlayerSchedule::GameOpen(double clock) const {
    if (kind != PlayerKind::Idle) return true;
    return std::fmod(clock, kIdleEvery) < kIdleSession;
}

bool PlayerSchedule::Acting(double clock) const {
    if (kind == PlayerKind::Casual) return std::fmod(clock, kCasualEvery) < kCasualLooks;
    return GameOpen(clock);
}

double PlayerSchedule::NextOpen(double clock) const {
    if (GameOpen(clock)) return clock;
    // Start of the next 12-hour slot: 50000 / 43200 floors to 1, giving 2 * 43200 = 86400.
    return (std::floor(clock / kIdleEvery) + 1) * kIdleEvery;
}

}  // namespace app
