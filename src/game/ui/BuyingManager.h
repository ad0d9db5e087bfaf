#pragma once
#include <glm/vec3.hpp>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"

namespace game {

class BuyEnvItems;

// The environment items of the shop: decorations bought once with diamonds that then
// stand in the scene for good. Owns the list of items and the all-bought marker.
class BuyingManager : public engine::Behaviour<BuyingManager> {
public:
    static BuyingManager* instance;

    // In shop order; an item's position here is what the save records.
    std::vector<engine::Ref<BuyEnvItems>> buyableItems;
    engine::Ref<engine::GameObject> boughtAllGo;

    static constexpr float kFxDelay = 0.35f;
    static constexpr float kShakeSeconds = 0.1f;
    static constexpr float kShakeMagnitude = 0.05f;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Puts every item in the state the save says: bought ones in the scene without their card.
    void UpdateBuyingDetails();
    // The marker once everything is bought, else the buttons of the cards still for sale.
    void UpdateAllBuyBtns();
    // The purchase's effects and shake for the item at `index`, without buying it.
    void AddShake(int index);
    // Waits a moment so the camera has arrived, then the effects, the shake and the card goes.
    engine::Routine AddFXAfterDelay(engine::Ref<BuyEnvItems> item);

    // Whether the save lists the item at `index` as bought.
    static bool IsBought(int index);

    void RemapRefs(const engine::RefMap& m) override;
};

// One environment item: its card in the shop (the object this sits on), its price and
// button, and the scene objects the purchase adds and removes.
class BuyEnvItems : public engine::Behaviour<BuyEnvItems> {
public:
    int buyIndex = 0;
    engine::Ref<engine::Button> diamondBtn;
    engine::Ref<engine::Text> diamond_T;
    double diamondAmt = 5;
    engine::Ref<engine::GameObject> buyItem;
    engine::Ref<engine::GameObject> disableItem;  // may be empty
    std::vector<engine::Ref<engine::GameObject>> fx;
    glm::vec3 moveCamPosTo{0.0f};

    void OnClickBuyItem();
    void CheckBuyBtn();

    void RemapRefs(const engine::RefMap& m) override;
};

}  // namespace game
