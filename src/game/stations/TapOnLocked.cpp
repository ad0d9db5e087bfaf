/*
 * Handles the sale of a locked station. A tap toggles the buy panel, and the arrow hints that the
 * coins suffice while the panel is closed; the buy button then takes the price, saves the purchase
 * and starts ActivateCo, which unlocks the station after a short delay. isTap remembers the
 * toggle, and isBought ends further taps.
 */
#include "game/stations/TapOnLocked.h"

#include "engine/rendering/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "game/economy/CoinManager.h"
#include "game/events/TaskProgress.h"
#include "game/state/SaveManager.h"
#include "game/stations/GasStationManager.h"
#include "game/stations/StationManager.h"
#include "game/ui/DisableAllPanels.h"
#include "game/ui/InGameGUI.h"
#include "game/ui/PointerOverUi.h"

namespace game {

namespace {
SaveState& State() { return SaveManager::Instance->state; }
}  // namespace

void TapOnLocked::Start() { engine::SetActive(arrow, unlockAmt <= State().totalCoins); }

void TapOnLocked::OnPointerUpAsButton() {
    // A bought station keeps this model until ActivateCo finishes, so taps in that gap must not
    // open the panel again.
    if (isBought || !SceneTapAllowed()) return;
    StationManager& own = *parentStation;
    for (const auto& other : GasStationManager::instance->stations) {
        if (other && other.get() != &own) CloseStationPanels(*other);
    }
    isTap = !isTap;
    InGameGUI::TapFeedback(true);
    if (isTap) {
        engine::SetActive(arrow, false);
        if (own.unlockAmtT) own.unlockAmtT->text = CoinManager::ConvertCoins(unlockAmt);
        UpdateBuyBtn();
    } else if (unlockAmt <= State().totalCoins) {
        engine::SetActive(arrow, true);
    }
    engine::SetActive(own.buyPanel, isTap);
}

// Refreshes price and button without opening anything, so MoveCamera can use it for a panel it has
// opened itself.
void TapOnLocked::UpdateBuyBtn() {
    StationManager& own = *parentStation;
    if (own.unlockAmtT) own.unlockAmtT->text = CoinManager::ConvertCoins(unlockAmt);
    engine::CanvasGroup* group = own.buyBtn.get();
    if (!group) return;
    bool covered = unlockAmt <= State().totalCoins;
    GasStationManager::instance->ShowUsable(group->gameObject(), covered);
    group->interactable = covered;
    group->alpha = 1.0f;
}

void TapOnLocked::OnClickBuyStation() {
    StationManager& own = *parentStation;
    isBought = true;
    InGameGUI::TapFeedback(false);
    // LerpCoins gets the sum from before the payment, as State() already holds the new one by
    // then.
    const double old = State().totalCoins;
    State().totalCoins -= unlockAmt;
    if (CoinManager::instance) CoinManager::instance->LerpCoins(old);
    engine::SetActive(own.buyPanel, false);
    if (own.smoke) engine::ShowEffect(*own.smoke);
    // Recorded ahead of the delayed activation, so the purchase does not depend on the routine
    // running to its end.
    State().stationsUnlocked.push_back(own.stationIndex);
    SaveManager::Instance->UpdateState();
    tasks::ReportStationBought(own.stationName);
    // The station is the parent of this model and stays shown, so the activation runs there.
    own.StartRoutine(ActivateCo());
}

engine::Routine TapOnLocked::ActivateCo() {
    // The handle is copied into the routine because this object may be gone after the wait; from
    // there on only the copy is used.
    engine::Ref<StationManager> own = parentStation;
    co_await engine::Wait(kActivationDelay);
    StationManager* s = own.get();
    if (!s) co_return;
    if (State().isSoundOn && s->unlockedGo) {
        s->unlockedGo->gameObject().SetActive(true);
        s->unlockedGo->Play();
    }
    s->IsStationUnlocked();
}

void TapOnLocked::RemapRefs(const engine::RefMap& m) {
    arrow.Remap(m);
    parentStation.Remap(m);
}

}  // namespace game
