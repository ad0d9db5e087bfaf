/*
 * Switches one station between its locked and working state and applies the one-off boosts to its
 * wait time and profit. IsStationUnlocked also enters the station's slots, kind and icon in the
 * lists that GasStationManager and CarSpawner hold. The boosts change the working values in
 * UpgradeStations, copy them into the saved record at stationIndex and then call UpdateState, so
 * both sides stay equal.
 */
#include "game/stations/StationManager.h"

#include <algorithm>

#include "engine/NumberFormat.h"
#include "game/state/SaveManager.h"
#include "game/stations/GasStationManager.h"
#include "game/stations/GasStationSlots.h"
#include "game/stations/UpgradeArrow.h"
#include "game/stations/UpgradeStations.h"
#include "game/traffic/CarSpawner.h"

namespace game {

namespace {

template <class T>
void AddOnce(std::vector<T>& list, const T& value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

}  // namespace

void StationManager::Start() {
    engine::SetActive(buyPanel, false);
    engine::SetActive(upgradePanel, false);
    engine::SetActive(bonusPanel, false);
    engine::SetActive(bonusFX, false);
}

// GasStationManager::instance and CarSpawner::Insatnce must both be set before this call. The
// kind's name and icon go in through AddOnce because several stations can share a kind.
void StationManager::IsStationUnlocked() {
    isUnlocked = true;
    if (unlockedGo) unlockedGo->gameObject().SetActive(true);
    engine::SetActive(lockedGo, false);
    auto& registry = GasStationManager::instance->unlockedSlots;
    for (const auto& slot : stationSlots) registry.push_back(slot);
    CarSpawner* spawner = CarSpawner::Insatnce;
    AddOnce(spawner->unlockedStations, std::string(StationsName(stationName)));
    AddOnce(spawner->carStationIcons, stationIcon);
}

void StationManager::IsStationLocked() {
    isUnlocked = false;
    if (unlockedGo) unlockedGo->gameObject().SetActive(false);
    engine::SetActive(lockedGo, true);
}

void StationManager::ReduceWaitTime() {
    UpgradeStations& up = *upgradeStation;
    up.waitTime *= 0.5f;
    // DrawPanelTexts later reloads the working value from this record, so a halving kept only in
    // up.waitTime would be lost: 4 becomes 2 in both places.
    SaveManager::Instance->state.gasStationDetails[static_cast<size_t>(stationIndex)].waitTime = up.waitTime;
    if (up.waitTime_T) up.waitTime_T->text = engine::FormatGeneral(up.waitTime);
    SaveManager::Instance->UpdateState();
}

void StationManager::MultiplyProfit(int _multiplier) {
    UpgradeStations& up = *upgradeStation;
    GasStationDetails& record = SaveManager::Instance->state.gasStationDetails[static_cast<size_t>(stationIndex)];
    up.earnAmt *= _multiplier;
    record.earnAmt = up.earnAmt;
    up.upgradeAmt *= _multiplier;
    record.upgradeAmt = up.upgradeAmt;
    // The record is written before this point because both calls draw from it. A maxed station
    // needs AtMax, since SetTextData returns at once for it and would leave the old amounts on the
    // panel.
    if (record.isMaxed) {
        up.AtMax();
    } else {
        up.SetTextData();
    }
    SaveManager::Instance->UpdateState();
}

void StationManager::RemapRefs(const engine::RefMap& m) {
    for (auto* r : {&lockedGo, &smoke, &buyPanel, &upgradePanel, &bonusPanel, &bonusFX}) r->Remap(m);
    unlockedGo.Remap(m);
    unlockAmtT.Remap(m);
    buyBtn.Remap(m);
    upgradeArrow.Remap(m);
    upgradeStation.Remap(m);
    for (auto& l : tyreLogos) l.Remap(m);
    for (auto& s : stationSlots) s.Remap(m);
}

}  // namespace game
