/*
 * Repairs station records and star counts read from a save, changing them in place and describing
 * each change in a line of text. SanitizeStationRecord settles the level first, then the maxed
 * flag against the level, then the star fields against both, because each stage relies on the one
 * before; wait time and amounts come last and stand alone. ClampStationRecordBounds is the lighter
 * pass for when the star steps are not known.
 */
#include "game/stations/StationRecordCheck.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "engine/NumberFormat.h"

namespace game {

namespace {

// Sizes are cast to long long before they get here, since a size_t would match these overloads
// equally well and not compile.
std::string Num(int v) { return std::to_string(v); }
std::string Num(long long v) { return std::to_string(v); }
std::string Num(double v) { return engine::FormatRoundTrip(v); }
std::string Num(float v) { return engine::FormatRoundTrip(v); }

// Levels before step k: the level at which star k was earned (0 for k == 0).
long long LevelsBefore(const std::vector<int>& steps, size_t k) {
    // Summed in long long so that large steps cannot overflow an int; a k past the end gives the
    // whole sum.
    long long sum = 0;
    for (size_t i = 0; i < k && i < steps.size(); ++i) sum += steps[i];
    return sum;
}

// The star fields are in range and add up to the level. Both ends of a step count: step
// level == its step (the star not yet taken) and step level 0 of the next step.
bool StarsFitLevel(const GasStationDetails& r, const std::vector<int>& steps) {
    const size_t n = steps.size();
    if (r.stepIndex < 0 || static_cast<size_t>(r.stepIndex) > n || r.currStepLvl < 0) return false;
    const size_t k = static_cast<size_t>(r.stepIndex);
    // Past the last step every star is taken, which only agrees with a maxed station and no
    // leftover step level. With steps 5 and 10 that is step index 2, step level 0, level 15.
    if (k == n) {
        if (!r.isMaxed || r.currStepLvl != 0) return false;
    } else if (r.currStepLvl > steps[k]) {
        return false;
    }
    // With steps 5 and 10, level 5 fits in two ways: index 0 with step level 5, or index 1 with
    // step level 0.
    return LevelsBefore(steps, k) + r.currStepLvl == r.currLevel;
}

// The star fields a game that bought its way to the record's level would hold: every star
// whose level has been reached is taken.
void StarsFromLevel(GasStationDetails& r, const std::vector<int>& steps) {
    // Tries the highest index first, so a level on the border between two steps counts its star as
    // taken. With steps 5 and 10 and level 5, index 2 gives 5 - 15 = -10 and is refused, then
    // index 1 gives 5 - 5 = 0 and is kept.
    for (size_t k = steps.size() + 1; k-- > 0;) {
        GasStationDetails t = r;
        t.stepIndex = static_cast<int>(k);
        t.currStepLvl = static_cast<int>(
            std::clamp<long long>(r.currLevel - LevelsBefore(steps, k), INT_MIN, INT_MAX));
        if (StarsFitLevel(t, steps)) {
            r = t;
            return;
        }
    }
    // Only steps of negative length get here; keep the indexes in range at least.
    r.stepIndex = 0;
    r.currStepLvl = 0;
}

// Names the first rule that fails and expects a record StarsFitLevel has refused; a fitting one
// would fall through to the last message.
std::string StarsProblem(const GasStationDetails& r, const std::vector<int>& steps) {
    const size_t n = steps.size();
    if (r.stepIndex < 0 || static_cast<size_t>(r.stepIndex) > n) {
        return "step index " + Num(r.stepIndex) + " outside the " + Num(static_cast<long long>(n)) +
               " steps";
    }
    const size_t k = static_cast<size_t>(r.stepIndex);
    if (k == n && !r.isMaxed)
        return "step index " + Num(r.stepIndex) + " (every star) on a station not maxed";
    const int stepLength = k < n ? steps[k] : 0;
    if (r.currStepLvl < 0 || r.currStepLvl > stepLength) {
        return "step level " + Num(r.currStepLvl) + " outside its step of " + Num(stepLength);
    }
    return "step index " + Num(r.stepIndex) + " and step level " + Num(r.currStepLvl) +
           " do not match level " + Num(r.currLevel);
}

// Shared by both checks.
void RaiseLevelToFirst(GasStationDetails& r, std::vector<std::string>& lines) {
    if (r.currLevel >= 1) return;
    lines.push_back("level " + Num(r.currLevel) + " below the first level, set to 1");
    r.currLevel = 1;
}

void RaiseStepLevelToZero(GasStationDetails& r, std::vector<std::string>& lines) {
    if (r.currStepLvl >= 0) return;
    lines.push_back("step level " + Num(r.currStepLvl) + " below zero, set to 0");
    r.currStepLvl = 0;
}

bool SoundTime(float v) {
    return std::isfinite(v) && v > 0;
}
// The level growth works amounts in single precision, so larger ones cannot come from play.
bool SoundAmount(double v) {
    return std::isfinite(v) && v > 0 && v <= static_cast<double>(std::numeric_limits<float>::max());
}

}  // namespace

std::vector<std::string> SanitizeStationRecord(GasStationDetails& r,
                                               const std::vector<int>& maxLevelSteps,
                                               const GasStationDetails& fresh) {
    std::vector<std::string> lines;
    const long long sum = LevelsBefore(maxLevelSteps, maxLevelSteps.size());
    const bool hasTop = sum >= 1;
    // The cap keeps the cast in range when the steps add up to more than an int holds.
    const int top = static_cast<int>(std::min<long long>(sum, INT_MAX));

    RaiseLevelToFirst(r, lines);
    if (hasTop) {
        if (r.currLevel > top) {
            lines.push_back("level " + Num(r.currLevel) + " above the top level " + Num(top) +
                            ", set to " + Num(top));
            r.currLevel = top;
        }
        // The flag is settled before the star check, which accepts the index past the last step
        // only on a maxed station. With steps 5 and 10, a record at level 20 drops to 15, turns
        // maxed here, and stars that do not fit become index 2, step level 0.
        if (r.currLevel == top && !r.isMaxed) {
            lines.push_back("at the top level " + Num(top) + " but not maxed, marked maxed");
            r.isMaxed = true;
        } else if (r.currLevel < top && r.isMaxed) {
            // A station maxed at 15 under steps 5 and 10 that now has a third step of 5 comes
            // here: the top is 20, the flag goes, and index 2 with step level 0 still fits level
            // 15.
            lines.push_back("maxed at level " + Num(r.currLevel) + " below the top level " +
                            Num(top) + ", no longer maxed");
            r.isMaxed = false;
        }
        if (!StarsFitLevel(r, maxLevelSteps)) {
            // Worded before StarsFromLevel overwrites the values it quotes.
            std::string problem = StarsProblem(r, maxLevelSteps);
            StarsFromLevel(r, maxLevelSteps);
            lines.push_back(problem + ", set from level " + Num(r.currLevel) + " to step index " +
                            Num(r.stepIndex) + ", step level " + Num(r.currStepLvl));
        }
    } else {
        // Nothing to hold the star fields to but the indexes themselves.
        const int lastIndex = static_cast<int>(maxLevelSteps.size());
        if (r.stepIndex < 0 || r.stepIndex > lastIndex) {
            const int to = std::clamp(r.stepIndex, 0, lastIndex);
            lines.push_back("step index " + Num(r.stepIndex) + " outside the " + Num(lastIndex) +
                            " steps, set to " + Num(to));
            r.stepIndex = to;
        }
        RaiseStepLevelToZero(r, lines);
    }

    // A fallback that is itself unsound would only trade one bad value for another.
    if (!SoundTime(r.waitTime) && SoundTime(fresh.waitTime)) {
        lines.push_back("wait time " + Num(r.waitTime) + " not a positive time, set to " +
                        Num(fresh.waitTime));
        r.waitTime = fresh.waitTime;
    }
    if (!SoundAmount(r.earnAmt) && SoundAmount(fresh.earnAmt)) {
        lines.push_back("earning " + Num(r.earnAmt) + " not a positive amount, set to " +
                        Num(fresh.earnAmt));
        r.earnAmt = fresh.earnAmt;
    }
    if (!SoundAmount(r.upgradeAmt) && SoundAmount(fresh.upgradeAmt)) {
        lines.push_back("upgrade price " + Num(r.upgradeAmt) + " not a positive amount, set to " +
                        Num(fresh.upgradeAmt));
        r.upgradeAmt = fresh.upgradeAmt;
    }
    return lines;
}

std::vector<std::string> ClampStationRecordBounds(GasStationDetails& r, float newGameWaitTime) {
    std::vector<std::string> lines;
    RaiseLevelToFirst(r, lines);
    if (r.stepIndex < 0) {
        lines.push_back("step index " + Num(r.stepIndex) + " below zero, set to 0");
        r.stepIndex = 0;
    }
    RaiseStepLevelToZero(r, lines);
    // Tested first because NaN and infinity both fail the "shorter than" comparison below and
    // would be kept. The new-game time is held to the same lower bound: NaN becomes 3 with a
    // new-game time of 3, but 1/60 with one of 0.
    if (!std::isfinite(r.waitTime)) {
        const float to = std::isfinite(newGameWaitTime) ? std::max(newGameWaitTime, kShortestWaitTime)
                                                        : kShortestWaitTime;
        lines.push_back("wait time " + Num(r.waitTime) + " not a finite time, set to " + Num(to));
        r.waitTime = to;
    } else if (r.waitTime < kShortestWaitTime) {
        lines.push_back("wait time " + Num(r.waitTime) + " shorter than a frame, set to " +
                        Num(kShortestWaitTime));
        r.waitTime = kShortestWaitTime;
    }
    return lines;
}

std::string SanitizeStarCount(int& starCount) {
    if (starCount >= 0) return {};
    std::string line = "star count " + Num(starCount) + " below zero, set to 0";
    starCount = 0;
    return line;
}

}  // namespace game
