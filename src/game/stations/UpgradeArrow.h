#pragma once
#include "engine/Component.h"
#include "engine/GameObject.h"

namespace game {

class StationManager;

// The tap target on a working station: a tap toggles its upgrade panel. Its icon over
// the station shows while the next level is affordable.
class UpgradeArrow : public engine::Behaviour<UpgradeArrow> {
public:
    bool isTap = false;
    engine::Ref<engine::GameObject> arrowIcon;
    engine::Ref<StationManager> parentStation;

    void OnPointerUpAsButton() override;
    void RemapRefs(const engine::RefMap& m) override;
};

}  // namespace game
