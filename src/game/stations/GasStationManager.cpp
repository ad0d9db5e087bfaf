#include "game/stations/GasStationManager.h"

#include <algorithm>

#include "game/state/SaveManager.h"
#include "game/stations/StationManager.h"
#include "game/stations/UpgradeStations.h"

namespace game {

GasStationManager* GasStationManager::instance = nullptr;

namespace {
SaveState& State() { return SaveManager::Instance->state; }
}  // namespace

void GasStationManager::Awake() { instance = this; }

void GasStationManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void GasStationManager::Start() {
    if (State().stationsUnlocked.empty()) {
        State().stationsUnlocked.push_back(stations[0]->stationIndex);
        SaveManager::Instance->UpdateState();
    }
    State().gameIncome = 0;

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
        SaveManager::Instance->UpdateState();
    }
    for (size_t i = 0; i < std::min(records, stations.size()); ++i) {
        StationManager& s = *stations[i];
        UpgradeStations& up = *s.upgradeStation;
        const GasStationDetails& r = State().gasStationDetails[i];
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
}

void GasStationManager::NewRecords(size_t from) {
    for (size_t i = from; i < stations.size(); ++i) {
        StationManager& s = *stations[i];
        UpgradeStations& up = *s.upgradeStation;
        up.maxLevel = up.SumOfSteps();
        GasStationDetails r;
        r.currLevel = 1;
        r.currStepLvl = 1;
        r.stepIndex = 0;
        r.waitTime = up.waitTime;
        r.earnAmt = up.earnAmt;
        r.upgradeAmt = up.upgradeAmt;
        State().gasStationDetails.push_back(r);
        DrawStars(s);
        up.SetTextData();
    }
}

void GasStationManager::DrawStars(StationManager& station) {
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

void GasStationManager::RemapRefs(const engine::RefMap& m) {
    for (auto& s : stations) s.Remap(m);
    for (auto& l : stationLockSets) l.Remap(m);
}

}  // namespace game
