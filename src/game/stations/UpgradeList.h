#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace game {

class StationManager;

// What a bought entry of the upgrade list does to the game.
enum class UpgradeEffect { None, HalveWaitTime, MultiplyProfit, AddCar };

// One entry of the one-off upgrade list: bought once with coins, gone for good.
class UpgradeList : public engine::Behaviour<UpgradeList> {
public:
    int index = 0;
    double upgradeAmt = 500;
    engine::Ref<engine::Text> upgradeT;
    engine::Ref<engine::CanvasGroup> upgradeBtn;
    engine::Ref<StationManager> station;
    engine::Ref<engine::GameObject> lockBtn;
    engine::Ref<engine::GameObject> unlockBtn;
    std::string icon;
    std::string boughtInfo;
    std::string stationLock_T;

    UpgradeEffect effect = UpgradeEffect::None;
    int effectAmount = 2;  // the multiplier, or the number of cars

    // Bought entries stay bought; an open one is not bought and needs no station the
    // player has yet to buy.
    bool IsBought() const;
    bool IsOpen() const;

    void SetupUpgradeBtn();
    void OnClickUpgrade();
    void OnClickLock();

    void RemapRefs(const engine::RefMap& m) override;

private:
    void ApplyEffect();
};

}  // namespace game
