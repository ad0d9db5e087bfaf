/*
 * Sets up the stations when the scene starts and keeps the live upgrade objects in step with the
 * saved records. Start works straight on the state held by SaveManager, whose Instance must
 * already be set: it repairs impossible values, reveals stations by star count, tells each station
 * whether it is unlocked, then creates missing records or copies saved ones into the upgrade
 * objects. Records are matched to stations by their position in the list.
 */
#include "game/stations/GasStationManager.h"

#include <algorithm>
#include <string>

#include "engine/ui/Graphic.h"
#include "game/state/SaveManager.h"
#include "game/stations/StationManager.h"
#include "game/stations/StationRecordCheck.h"
#include "game/stations/UpgradeStations.h"
#include "platform/Services.h"

namespace game {

GasStationManager* GasStationManager::instance = nullptr;

namespace {
SaveState& State() { return SaveManager::Instance->state; }

// The record a new game starts the station with, from its scene values.
GasStationDetails NewRecord(const UpgradeStations& up) {
    // Also serves as the fallback for repairs, so it has to be built while the upgrade object
    // still holds its scene values.
    GasStationDetails r;
    r.currLevel = 1;
    r.currStepLvl = 1;
    r.stepIndex = 0;
    r.waitTime = up.waitTime;
    r.earnAmt = up.earnAmt;
    r.upgradeAmt = up.upgradeAmt;
    return r;
}

void LogRepair(const std::string& line) {
    if (platform::Log* log = platform::Services::Current().log) log->Write(line);
}
}  // namespace

void GasStationManager::Awake() { instance = this; }

void GasStationManager::OnDestroy() {
    // Another manager may have registered since, and its pointer must survive this one's
    // destruction.
    if (instance == this) instance = nullptr;
}

void GasStationManager::Start() {
    // Impossible values in the save (a damaged or hand-edited file) are repaired before
    // anything reads them. Repairs and added records are saved once, at the end.
    bool changed = false;
    if (std::string line = SanitizeStarCount(State().starCount); !line.empty()) {
        LogRepair(line);
        changed = true;
    }

    if (State().stationsUnlocked.empty()) {
        // A new game owns its first station from the start, so the list of stations must not be
        // empty here.
        State().stationsUnlocked.push_back(stations[0]->stationIndex);
        SaveManager::Instance->UpdateState();
    }
    State().gameIncome = 0;

    // Station 0 is left out and does not depend on stars. The lock list may be shorter than the
    // station list or have gaps.
    for (size_t i = 1; i < stations.size(); ++i) {
        bool revealed = State().starCount >= stations[i]->stationUnlockAt;
        stations[i]->gameObject().SetActive(revealed);
        if (i < stationLockSets.size() && stationLockSets[i]) stationLockSets[i]->SetActive(!revealed);
    }

    for (auto& ref : stations) {
        StationManager& s = *ref;
        const auto& unlocked = State().stationsUnlocked;
        if (std::find(unlocked.begin(), unlocked.end(), s.stationIndex) != unlocked.end()) {
            s.IsStationUnlocked();
        } else {
            s.IsStationLocked();
        }
    }

    size_t records = State().gasStationDetails.size();
    if (records == 0) {
        NewRecords(0);
        SaveManager::Instance->UpdateState();
        return;
    }
    // A save made with fewer stations gets records for the new ones; records beyond the
    // stations we have are kept as they are.
    if (records < stations.size()) {
        NewRecords(records);
        changed = true;
    }
    // The count is the one from before NewRecords: with 3 records and 5 stations, entries 3 and 4
    // were set up there and only 0 to 2 are restored here.
    for (size_t i = 0; i < std::min(records, stations.size()); ++i) {
        StationManager& s = *stations[i];
        UpgradeStations& up = *s.upgradeStation;
        GasStationDetails& r = State().gasStationDetails[i];
        // maxLevel is not necessarily worked out yet; the check goes by the steps.
        for (const std::string& line : SanitizeStationRecord(r, up.maxLevelSteps, NewRecord(up))) {
            LogRepair("station " + std::to_string(i) + ": " + line);
            changed = true;
        }
        // Overwrites the scene values, so it must follow the check above, whose fallback record is
        // made from them.
        up.curLevel = r.currLevel;
        up.waitTime = r.waitTime;
        up.earnAmt = r.earnAmt;
        up.upgradeAmt = r.upgradeAmt;
        DrawStars(s);
        if (r.isMaxed) {
            up.AtMax();
        } else {
            up.SetTextData();
        }
    }
    if (changed) SaveManager::Instance->UpdateState();
}

void GasStationManager::NewRecords(size_t from) {
    for (size_t i = from; i < stations.size(); ++i) {
        StationManager& s = *stations[i];
        UpgradeStations& up = *s.upgradeStation;
        up.maxLevel = up.SumOfSteps();
        State().gasStationDetails.push_back(NewRecord(up));
        DrawStars(s);
        up.SetTextData();
    }
}

void GasStationManager::DrawStars(StationManager& station) {
    // Needs a record at stationIndex already, which is why NewRecords adds the record before
    // drawing. A stepIndex of 2 lights stars 0 and 1.
    int earned = State().gasStationDetails[static_cast<size_t>(station.stationIndex)].stepIndex;
    auto& stars = station.upgradeStation->stars;
    for (size_t j = 0; j < stars.size(); ++j) {
        engine::Image* star = stars[j].get();
        if (!star) continue;
        bool lit = static_cast<int>(j) < earned;
        star->sprite = lit ? star_Y : star_D;
        star->color = lit ? glm::vec4(1, 1, 1, 1) : glm::vec4(0, 0, 0, 1);
    }
}

void GasStationManager::ShowUsable(engine::GameObject& button, bool usable) const {
    if (auto* img = button.GetComponent<engine::Image>()) img->sprite = usable ? green : gray;
}

void GasStationManager::RemapRefs(const engine::RefMap& m) {
    for (auto& s : stations) s.Remap(m);
    for (auto& l : stationLockSets) l.Remap(m);
}

}  // namespace game
