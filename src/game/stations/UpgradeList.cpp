/*
 * Sells one entry of the one-off upgrade list. SetupUpgradeBtn draws price and button for the
 * present coins and station state; OnClickUpgrade records the entry's index as bought, takes the
 * price, applies the effect and shows a notice. An entry tied to a station stays locked until that
 * station is unlocked, and OnClickLock shows a notice about it. The bought indexes in the save
 * state decide IsBought, so each entry needs an index of its own.
 */
#include "game/stations/UpgradeList.h"

#include <algorithm>

#include "game/economy/CoinManager.h"
#include "game/events/TaskProgress.h"
#include "game/state/SaveManager.h"
#include "game/stations/GasStationManager.h"
#include "game/stations/StationManager.h"
#include "game/traffic/CarSpawner.h"
#include "game/ui/InGameGUI.h"

namespace game {

namespace {
SaveState& State() { return SaveManager::Instance->state; }
}  // namespace

bool UpgradeList::IsBought() const {
    const auto& bought = State().addedUpgradeIndex;
    return std::find(bought.begin(), bought.end(), index) != bought.end();
}

bool UpgradeList::IsOpen() const {
    const StationManager* s = station.get();
    // No station means nothing to wait for, so such an entry is open until it is bought.
    return !IsBought() && (!s || s->isUnlocked);
}

void UpgradeList::SetupUpgradeBtn() {
    if (upgradeT) upgradeT->text = CoinManager::ConvertCoins(upgradeAmt);
    StationManager* s = station.get();
    bool locked = s && !s->isUnlocked;
    bool affordable = !locked && upgradeAmt <= State().totalCoins;
    engine::SetActive(lockBtn, locked);
    engine::SetActive(unlockBtn, !locked);
    if (engine::CanvasGroup* group = upgradeBtn.get()) {
        group->interactable = affordable;
        GasStationManager::instance->ShowUsable(group->gameObject(), affordable);
    }
    InGameGUI* hud = InGameGUI::instance;
    // Only a closed list needs the dot; nothing in this class turns it off again.
    if (affordable && hud && !(hud->upgradesListPanel && hud->upgradesListPanel->activeInHierarchy())) {
        engine::SetActive(hud->redDot, true);
    }
}

void UpgradeList::OnClickUpgrade() {
    InGameGUI::TapFeedback(false);
    tasks::Report(EventType_::UPGRADE_LIST);
    // Entered before CheckAllListButtons runs below, so IsBought already holds for this entry by
    // then.
    State().addedUpgradeIndex.push_back(index);
    const double old = State().totalCoins;
    State().totalCoins -= upgradeAmt;
    if (CoinManager::instance) CoinManager::instance->LerpCoins(old);
    ApplyEffect();
    InGameGUI* hud = InGameGUI::instance;
    if (hud) hud->CheckAllListButtons();
    // Done ahead of the null check, so the bought entry disappears even without a HUD.
    gameObject().SetActive(false);
    if (!hud) return;
    // Off and on again, so that a notice still showing from an earlier purchase is activated
    // afresh.
    engine::SetActive(hud->upgradeBoughtNotification, false);
    engine::SetActive(hud->upgradeBoughtNotification, true);
    if (hud->boughtIcon) hud->boughtIcon->sprite = icon;
    if (hud->boughtT) hud->boughtT->text = boughtInfo;
    hud->DisableNotify();
}

void UpgradeList::ApplyEffect() {
    // Each of these stores its change and saves, so the purchase reaches the store at once.
    StationManager* s = station.get();
    switch (effect) {
        case UpgradeEffect::HalveWaitTime:
            // The factor is fixed at one half, so effectAmount plays no part here.
            if (s) s->ReduceWaitTime();
            break;
        case UpgradeEffect::MultiplyProfit:
            if (s) s->MultiplyProfit(effectAmount);
            break;
        case UpgradeEffect::AddCar:
            if (CarSpawner::Insatnce) CarSpawner::Insatnce->AddNewCar(effectAmount);
            break;
        case UpgradeEffect::None: break;
    }
}

void UpgradeList::OnClickLock() {
    StationManager* s = station.get();
    InGameGUI* hud = InGameGUI::instance;
    if (!s || s->isUnlocked || !hud) return;
    engine::SetActive(hud->upgradeBoughtNotification, true);
    if (hud->boughtIcon) hud->boughtIcon->sprite = icon;
    if (hud->boughtT) hud->boughtT->text = stationLock_T;
    hud->DisableNotify();
}

void UpgradeList::RemapRefs(const engine::RefMap& m) {
    upgradeT.Remap(m);
    upgradeBtn.Remap(m);
    station.Remap(m);
    lockBtn.Remap(m);
    unlockBtn.Remap(m);
}

}  // namespace game
