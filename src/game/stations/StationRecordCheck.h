#pragma once
#include <string>
#include <vector>

#include "game/state/GasStationDetails.h"

namespace game {

// Brings a station record read from a save back to a state the game can play on, given the
// station's star steps (levels per star) and the record a new game would start it with.
// Values the game can reach are kept as they are; only impossible ones change, and as little
// as it takes. Returns one line per change, without the station, empty when the record was
// sound. The choices:
//  - level below 1 becomes 1; level above the top (the sum of the steps) becomes the top.
//  - the level decides "maxed": a record at the top is marked maxed, a record marked maxed
//    below the top (a save from content with fewer levels) is no longer maxed, so the
//    station can be bought up to the new top. Level, prices and earnings stay.
//  - the star fields follow from the level: step index and step level must be in range
//    (step level 0..its step, the index one past the last step only when maxed) and must
//    add up to the level. Otherwise they are worked out again from the level, so a star
//    counter that ran ahead of the level cannot run past the last step before the top.
//  - a wait time that is not a positive finite number, and an earning or price that is not
//    a positive number the single-precision level growth can hold, take the new-game value.
//    A zero price would make every level free, a zero earning a station that pays nothing.
//  - with no steps, or steps that give no level, there is no top to hold the level to: only
//    the lower bounds and the amounts are checked.
std::vector<std::string> SanitizeStationRecord(GasStationDetails& r,
                                               const std::vector<int>& maxLevelSteps,
                                               const GasStationDetails& fresh);

// A wait shorter than a frame serves one car a frame all the same, so shorter ones are
// not kept.
inline constexpr float kShortestWaitTime = 1.0f / 60;

// The part of the check that needs no steps, for a record just read from a save, before any
// scene gives the station's values: level at least 1, step index and step level not
// negative, a wait time of at least one frame. A wait that is not a finite number takes
// `newGameWaitTime` (at least one frame). Lines as above.
std::vector<std::string> ClampStationRecordBounds(GasStationDetails& r, float newGameWaitTime);

// Stars are only ever earned, so a negative count becomes 0. Higher counts are kept: a save
// from a version with more stations can hold more stars than this one offers. Returns the
// line for the log, empty when nothing changed.
std::string SanitizeStarCount(int& starCount);

}  // namespace game
