/*
 * Toggles a station's upgrade panel on a tap, after closing the panels of the other stations.
 * Opening also refreshes the panel through SetTextData, while closing decides whether the icon
 * over the station comes back.
 */
#include "game/stations/UpgradeArrow.h"

#include "game/state/SaveManager.h"
#include "game/stations/GasStationManager.h"
#include "game/stations/StationManager.h"
#include "game/stations/UpgradeStations.h"
#include "game/ui/DisableAllPanels.h"
#include "game/ui/InGameGUI.h"
#include "game/ui/PointerOverUi.h"

namespace game {

void UpgradeArrow::OnPointerUpAsButton() {
    if (!SceneTapAllowed()) return;
    StationManager& own = *parentStation;
    for (const auto& other : GasStationManager::instance->stations) {
        if (other && other.get() != &own) CloseStationPanels(*other);
    }
    isTap = !isTap;
    InGameGUI::TapFeedback(true);
    engine::SetActive(own.upgradePanel, isTap);
    UpgradeStations& up = *own.upgradeStation;
    if (up.upgradeArrow) up.upgradeArrow->gameObject().SetActive(false);
    if (isTap) {
        engine::SetActive(arrowIcon, false);
        up.SetTextData();
    } else if (SaveManager::Instance->state.totalCoins >= up.upgradeAmt) {
        // Shown again only below the top level; with too few coins the icon is left as it is.
        // curLevel is the working copy that DrawPanelTexts last took from the record.
        engine::SetActive(arrowIcon, up.maxLevel > static_cast<float>(up.curLevel));
    }
}

void UpgradeArrow::RemapRefs(const engine::RefMap& m) {
    arrowIcon.Remap(m);
    parentStation.Remap(m);
}

}  // namespace game
