#pragma once
#include <optional>
#include <string_view>

namespace game {

// Station kinds; checkPoint and EXIT are routing marks, not stations.
enum class Stations : int { checkPoint, EXIT, petrolPump, carWash, tyre, Diesel };

// The position of a slot within its station.
enum class StationCount : int { None, p1, p2, p3, p4, Exit };

const char* StationsName(Stations s);
std::optional<Stations> StationsFromName(std::string_view name);
std::optional<StationCount> StationCountFromName(std::string_view name);

}  // namespace game
