#pragma once
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/state/TabPanelsDetials.h"

namespace game {

class StationManager;

// What a vanity card dresses: a station (NONE) or one feature of the site.
enum class UpgradeType : int { NONE, GAS_SIGN, SIDEWALK, GAS_STATION };

// One vanity card of the shop: coin steps, then a diamond purchase that puts the card's
// next look into the scene and raises its income bonus, until every look is bought.
class UpgradeVanityGO : public engine::Behaviour<UpgradeVanityGO> {
public:
    UpgradeType upgradeType = UpgradeType::NONE;
    int updPanelIndex = 0;
    bool isStation = true;
    engine::Ref<engine::Image> filler;
    std::vector<std::string> iconsList;  // picture of each look, in buying order
    std::vector<glm::vec4> iconColors;   // and its colour
    engine::Ref<engine::Image> currIcon;
    engine::Ref<engine::Text> iconText;
    std::vector<std::string> iconTextsList;
    std::vector<engine::Ref<engine::GameObject>> upgradeItmes;
    engine::Ref<engine::GameObject> defualtSet;
    int currItemIndex = 0;
    engine::Ref<engine::Text> income_T;
    int incomeValue = 5;
    engine::Ref<engine::Text> upgrade_T;
    engine::Ref<engine::GameObject> upgdCountGo;
    engine::Ref<engine::Text> upgdCount_T;
    glm::vec3 itemsCamView{0.0f};
    std::string icon = "icon_shop";
    std::string unlockStationString;
    engine::Ref<engine::GameObject> smokeFX;
    int currUpgradeIndex = 0;
    int maxUpgrade = 10;
    engine::Ref<engine::Image> currencyIcon;
    double coinAmt = 100;
    int diamondAmt = 3;
    engine::Ref<engine::Text> coint_T;
    engine::Ref<engine::GameObject> max_T;
    engine::Ref<engine::Button> coinBtn;
    engine::Ref<engine::Button> lockBtn;
    float coinMultiplier = 1.25f;
    int diamondMultipler = 2;
    engine::Ref<StationManager> stationManager;

    void OnClickUpgradeBtn();
    void UpdateCoinBtn();
    void UpdateDiamondBtn();
    void ItemsMaxed();
    void OnClickLockStation();

    bool CoinMode() const { return currUpgradeIndex < maxUpgrade && !Maxed(); }
    bool DiamondMode() const { return currUpgradeIndex >= maxUpgrade && !Maxed(); }
    bool Maxed() const { return currItemIndex >= static_cast<int>(upgradeItmes.size()); }
    // The card's record in the save.
    TabPanelsDetials* Record() const;
    // Shows look e's picture and caption (clamped to the list).
    void ShowIcon(int e);
    // The price's currency: the coin or the diamond picture, in its colour.
    void ShowCurrency(bool coins);
    // "income +N%".
    static std::string IncomeText(int percent);

    void RemapRefs(const engine::RefMap& m) override;

private:
    void SetButton(bool affordable);
    void ShowTyreLogo();
};

}  // namespace game
