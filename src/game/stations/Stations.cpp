/*
 * Turns station kinds and slot positions into names and back through two tables indexed by the
 * enum values.
 */
#include "game/stations/Stations.h"

#include <array>

namespace game {

namespace {
// Entries must follow the enum order in Stations.h, since the position is the value. Matching is
// exact: "Exit" is a slot position, while the station kind is spelt "EXIT".
constexpr std::array<const char*, 6> kStations{"checkPoint", "EXIT", "petrolPump", "carWash", "tyre", "Diesel"};
constexpr std::array<const char*, 6> kCounts{"None", "p1", "p2", "p3", "p4", "Exit"};
}  // namespace

const char* StationsName(Stations s) {
    // A negative value turns into a huge size_t, so one test covers both ends.
    auto i = static_cast<size_t>(s);
    return i < kStations.size() ? kStations[i] : "";
}

std::optional<Stations> StationsFromName(std::string_view name) {
    for (size_t i = 0; i < kStations.size(); ++i) {
        if (name == kStations[i]) return static_cast<Stations>(i);
    }
    return std::nullopt;
}

std::optional<StationCount> StationCountFromName(std::string_view name) {
    for (size_t i = 0; i < kCounts.size(); ++i) {
        if (name == kCounts[i]) return static_cast<StationCount>(i);
    }
    return std::nullopt;
}

}  // namespace game
