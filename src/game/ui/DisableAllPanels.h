#pragma once
#include "engine/Component.h"

namespace game {

class StationManager;

// Closes every station's buy and upgrade panel: when a HUD panel opens, and when the
// player taps the ground this sits on.
class DisableAllPanels : public engine::Behaviour<DisableAllPanels> {
public:
    static DisableAllPanels* instance;

    void Awake() override;
    void OnDestroy() override;
    void OnPointerUpAsButton() override;

    void DisablePanels();
    void DisableDownPanels();
};

// The arrow rules: the buy arrow over a locked station shows while its price is covered
// and its buy panel is closed; the upgrade arrow while its next level is affordable,
// below the maximum, with its panel closed.
void ApplyBuyArrowRule(StationManager& station);
void ApplyUpgradeArrowRule(StationManager& station);
// Closes one station's buy and upgrade panel and redraws its arrows.
void CloseStationPanels(StationManager& station);
// The panel-closing tap of cars, route points and slots: closes every station panel
// unless the tap is over the interface or ends a drag.
void PanelClosingTap();

}  // namespace game
