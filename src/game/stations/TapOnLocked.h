#pragma once
#include "engine/Component.h"
#include "engine/GameObject.h"

namespace game {

class StationManager;

// The locked model of a station for sale: a tap opens its buy panel, the buy button
// pays and a moment later the station works.
class TapOnLocked : public engine::Behaviour<TapOnLocked> {
public:
    bool isTap = false;
    double unlockAmt = 500;
    engine::Ref<engine::GameObject> arrow;
    engine::Ref<StationManager> parentStation;
    bool isBought = false;

    static constexpr float kActivationDelay = 0.2f;

    void Start() override;
    void OnPointerUpAsButton() override;
    void UpdateBuyBtn();
    void OnClickBuyStation();

    void RemapRefs(const engine::RefMap& m) override;

private:
    engine::Routine ActivateCo();
};

}  // namespace game
