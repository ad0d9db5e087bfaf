/*
 * Closes the stations' buy and upgrade panels on a scene tap and decides when their arrows show.
 * PanelClosingTap checks that the tap is allowed, then the instance walks the registered stations
 * and closes each one's panels. Closing a panel applies its arrow rule again, because an arrow
 * stays hidden while its panel is open.
 */
#include "game/ui/DisableAllPanels.h"

#include "game/state/SaveManager.h"
#include "game/stations/GasStationManager.h"
#include "game/stations/StationManager.h"
#include "game/stations/TapOnLocked.h"
#include "game/stations/UpgradeArrow.h"
#include "game/stations/UpgradeStations.h"
#include "game/ui/InGameGUI.h"
#include "game/ui/PointerOverUi.h"

namespace game {

DisableAllPanels* DisableAllPanels::instance = nullptr;

namespace {

double Coins() { return SaveManager::Instance->state.totalCoins; }

TapOnLocked* LockedOf(const StationManager& s) {
    return s.lockedGo ? s.lockedGo->GetComponent<TapOnLocked>() : nullptr;
}

// Tests the whole hierarchy, so a panel under an inactive parent does not count as open.
bool Shown(const engine::Ref<engine::GameObject>& go) { return go && go->activeInHierarchy(); }

}  // namespace

void ApplyBuyArrowRule(StationManager& s) {
    TapOnLocked* locked = LockedOf(s);
    if (!locked) return;
    engine::SetActive(locked->arrow, locked->unlockAmt <= Coins() && !Shown(s.buyPanel));
}

void ApplyUpgradeArrowRule(StationManager& s) {
    UpgradeArrow* arrow = s.upgradeArrow.get();
    UpgradeStations* up = s.upgradeStation.get();
    if (!arrow || !up) return;
    // An exact balance is enough: 50 coins for a price of 50 shows the arrow at level 3 of 4, but
    // no balance does at level 4.
    bool shown = Coins() >= up->upgradeAmt && up->maxLevel > static_cast<float>(up->curLevel) && !Shown(s.upgradePanel);
    engine::SetActive(arrow->arrowIcon, shown);
}

void CloseStationPanels(StationManager& s) {
    if (s.buyPanel) {
        // The panel goes first, as the rule below would still find it open and keep the arrow
        // hidden.
        s.buyPanel->SetActive(false);
        if (TapOnLocked* locked = LockedOf(s)) locked->isTap = false;
        ApplyBuyArrowRule(s);
    }
    if (s.upgradePanel) {
        if (s.upgradeArrow) s.upgradeArrow->isTap = false;
        s.upgradePanel->SetActive(false);
        ApplyUpgradeArrowRule(s);
    }
}

void PanelClosingTap() {
    if (SceneTapAllowed() && DisableAllPanels::instance) DisableAllPanels::instance->DisablePanels();
}

void DisableAllPanels::Awake() { instance = this; }

void DisableAllPanels::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void DisableAllPanels::OnPointerUpAsButton() { PanelClosingTap(); }

void DisableAllPanels::DisablePanels() {
    if (!GasStationManager::instance) return;
    for (const auto& s : GasStationManager::instance->stations) {
        if (s) CloseStationPanels(*s);
    }
}

void DisableAllPanels::DisableDownPanels() {
    if (InGameGUI* hud = InGameGUI::instance) {
        engine::SetActive(hud->upgradesListPanel, false);
        engine::SetActive(hud->renovatePanel, false);
    }
}

}  // namespace game
