#include "game/stations/UpgradeStations.h"

#include <numeric>

#include "engine/GameObject.h"
#include "engine/NumberFormat.h"
#include "game/economy/CoinManager.h"
#include "game/stations/StationManager.h"

namespace game {

float UpgradeStations::SumOfSteps() const {
    return static_cast<float>(std::accumulate(maxLevelSteps.begin(), maxLevelSteps.end(), 0));
}

void UpgradeStations::OnEnable() { maxLevel = SumOfSteps(); }

void UpgradeStations::SetTextData() {
    isMax = false;
    if (maxT) maxT->text.clear();
    if (earnCoin_T) earnCoin_T->text = CoinManager::ConvertCoins(earnAmt);
    if (upgradeCoin_T) upgradeCoin_T->text = CoinManager::ConvertCoins(upgradeAmt);
    if (waitTime_T) waitTime_T->text = engine::FormatGeneral(waitTime);
    if (currLev_T) currLev_T->text = "LEVEL " + std::to_string(curLevel);
}

void UpgradeStations::AtMax() {
    SetTextData();
    isMax = true;
    if (maxT) maxT->text = "MAX";
    if (upgradeCoin_T) upgradeCoin_T->gameObject().SetActive(false);
}

void UpgradeStations::RemapRefs(const engine::RefMap& m) {
    maxT.Remap(m);
    earnCoin_T.Remap(m);
    upgradeCoin_T.Remap(m);
    waitTime_T.Remap(m);
    currLev_T.Remap(m);
    for (auto& s : stars) s.Remap(m);
    station.Remap(m);
}

}  // namespace game
