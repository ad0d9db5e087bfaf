#pragma once
#include <cstddef>
#include <optional>
#include <vector>

#include "game/state/SaveState.h"
#include "platform/Log.h"

namespace game {

// What play can reach with the game's content, for the checks that depend on it. A bound
// the content does not give (a file missing) is not checked.
struct SoundLimits {
    int fewestCars = SaveState{}.CarsToSpawn;  // a new game's cars, less any the list takes away
    std::optional<int> mostCars;               // a new game's, and every car the list adds
    std::optional<size_t> stations;            // stations in the registry
    std::optional<size_t> upgrades;            // entries of the upgrade list
    std::optional<size_t> envItems;            // environment items of the shop
    std::vector<float> newGameWaitTimes;       // by station index
};

// From content/stations.json, content/upgrades.json and content/envitems.json, read as the
// scene reads them.
SoundLimits SoundLimitsOfContent();

// Brings a record just read from a save to values the game can produce, each to the nearest
// sound value, and keeps the rest of the save as it is; one log line per value changed. A
// damaged or hand-edited save must not leave the game with NaN coins, a station that never
// serves or hundreds of cars on the road. The choices:
//  - coins, diamonds and the other amounts (earnings, prices, incomes, play and boost
//    times, task progress) that are not finite or are negative become 0;
//  - counts (star count, levels, steps, vanity steps and prices, the highest task given)
//    are not negative, levels at least 1; CarsToSpawn stays within the cars a new game
//    starts with and those the upgrade list can add; times in ticks are not negative;
//  - a wait time is finite and at least one frame; one that is not a number takes the
//    station's new-game wait;
//  - lists of bought things (stations, upgrade-list entries, environment items) keep an
//    index once, and only one that names something; positions (task catalogue, questions)
//    below 0 become 0.
// The station check at scene start (SanitizeStationRecord) then holds levels and steps to
// the station's content.
void ClampToSoundValues(SaveState& state, const SoundLimits& limits, platform::Log* log);

// With the limits of this build's content, read once.
void ClampToSoundValues(SaveState& state, platform::Log* log);

}  // namespace game
