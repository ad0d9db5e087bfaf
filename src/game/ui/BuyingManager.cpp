/*
 * Sells the shop's environment items for diamonds and keeps their cards, scene objects and the
 * all-bought marker in step with the save. Start lays everything out from the saved list of
 * indices and gives each card its own index, which a purchase needs. A tap on a card records that
 * index, pays, swaps the scene objects and moves the camera, then hands over to a routine on the
 * manager that shows the effects, shakes the camera and hides the card. The buttons of the other
 * cards are refreshed at once, since the balance has dropped.
 */
#include "game/ui/BuyingManager.h"

#include <algorithm>

#include "engine/rendering/ParticleSystem.h"
#include "game/economy/CoinManager.h"
#include "game/state/SaveManager.h"
#include "game/stations/GasStationManager.h"
#include "game/ui/CameraMovement.h"
#include "game/ui/CameraShake.h"
#include "game/ui/InGameGUI.h"
#include "game/ui/TabsManager.h"

namespace game {

BuyingManager* BuyingManager::instance = nullptr;

namespace {

// Null while there is no save manager, so callers test it: IsBought then answers false and every
// item is laid out as unsold.
SaveState* State() { return SaveManager::Instance ? &SaveManager::Instance->state : nullptr; }

}  // namespace

void BuyingManager::Awake() { instance = this; }

// The first frame: the save is loaded and every card and model exists.
void BuyingManager::Start() { UpdateBuyingDetails(); }

void BuyingManager::OnDestroy() {
    // A later manager may already have taken the pointer, and must keep it.
    if (instance == this) instance = nullptr;
}

bool BuyingManager::IsBought(int index) {
    const SaveState* s = State();
    if (!s) return false;
    return std::find(s->buyItemIndex.begin(), s->buyItemIndex.end(), index) != s->buyItemIndex.end();
}

void BuyingManager::UpdateBuyingDetails() {
    engine::SetActive(boughtAllGo, false);
    const SaveState* s = State();
    for (size_t i = 0; i < buyableItems.size(); ++i) {
        BuyEnvItems* item = buyableItems[i].get();
        if (!item) continue;
        // The save stores this position, so reordering the list would change which items an
        // existing save counts as bought.
        item->buyIndex = static_cast<int>(i);
        item->gameObject().SetActive(true);
        engine::SetActive(item->buyItem, false);
        for (auto& f : item->fx) engine::SetActive(f, false);
        engine::SetActive(item->disableItem, true);
        if (!s || s->buyItemIndex.empty()) continue;
        if (IsBought(item->buyIndex)) {
            engine::SetActive(item->disableItem, false);
            engine::SetActive(item->buyItem, true);
            item->gameObject().SetActive(false);
        }
        // Sizes are compared, not indices, which relies on OnClickBuyItem never recording an index
        // twice: with four items, three entries leave the marker off and the fourth shows it.
        if (s->buyItemIndex.size() >= buyableItems.size()) engine::SetActive(boughtAllGo, true);
    }
    UpdateAllBuyBtns();
}

void BuyingManager::UpdateAllBuyBtns() {
    const SaveState* s = State();
    if (!s) return;
    if (s->buyItemIndex.size() >= buyableItems.size()) {
        engine::SetActive(boughtAllGo, true);
        return;
    }
    for (const auto& ref : buyableItems) {
        BuyEnvItems* item = ref.get();
        // A bought item's card is hidden and has nothing left to refresh.
        if (item && item->gameObject().activeSelf()) item->CheckBuyBtn();
    }
}

void BuyingManager::AddShake(int index) {
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (index < 0 || static_cast<size_t>(index) >= buyableItems.size()) return;
    StartRoutine(AddFXAfterDelay(buyableItems[static_cast<size_t>(index)]));
}

// Takes the handle by value because the routine outlives its caller; an item destroyed during the
// wait ends it with no effects or shake.
engine::Routine BuyingManager::AddFXAfterDelay(engine::Ref<BuyEnvItems> item) {
    co_await engine::Wait(kFxDelay);
    BuyEnvItems* it = item.get();
    if (!it) co_return;
    for (auto& f : it->fx) {
        if (engine::GameObject* go = f.get()) engine::ShowEffect(*go);
    }
    if (CameraShake::instance) CameraShake::instance->Shake(kShakeSeconds, kShakeMagnitude);
    it->gameObject().SetActive(false);
}

void BuyingManager::RemapRefs(const engine::RefMap& m) {
    for (auto& r : buyableItems) r.Remap(m);
    boughtAllGo.Remap(m);
}

void BuyEnvItems::CheckBuyBtn() {
    const SaveState* s = State();
    if (diamond_T) diamond_T->text = CoinManager::ConvertCoins(diamondAmt);
    engine::Button* b = diamondBtn.get();
    if (!b || !s) return;
    b->interactable = s->totalDiamonds >= diamondAmt;
    if (GasStationManager* registry = GasStationManager::instance) registry->ShowUsable(b->gameObject(), b->interactable);
}

void BuyEnvItems::OnClickBuyItem() {
    InGameGUI::TapFeedback(false);
    SaveState* s = State();
    // The button may still read as enabled for a moment after diamonds were spent, and a
    // quick second tap arrives before the card is gone: both are checked here.
    if (!s || BuyingManager::IsBought(buyIndex) || s->totalDiamonds < diamondAmt) return;

    // Must precede UpdateAllBuyBtns below, which shows the marker on the last purchase by counting
    // this entry.
    s->buyItemIndex.push_back(buyIndex);
    if (CoinManager::instance) {
        CoinManager::instance->RemoveDiamond(diamondAmt);
    } else {
        // With no coin manager the price still comes off the saved balance directly.
        s->totalDiamonds -= diamondAmt;
    }
    engine::SetActive(buyItem, true);
    engine::SetActive(disableItem, false);
    if (CameraMovement::instance) CameraMovement::instance->transform().SetPosition(moveCamPosTo);
    if (BuyingManager* manager = BuyingManager::instance) {
        // On the manager: this card is hidden at the end of the sequence and the shop
        // closes now, either of which would end a sequence of its own.
        manager->StartRoutine(manager->AddFXAfterDelay(engine::Ref<BuyEnvItems>(this)));
        manager->UpdateAllBuyBtns();
    }
    if (TabsManager::instance) engine::SetActive(TabsManager::instance->vanityPanel, false);
}

void BuyEnvItems::RemapRefs(const engine::RefMap& m) {
    diamondBtn.Remap(m);
    diamond_T.Remap(m);
    buyItem.Remap(m);
    disableItem.Remap(m);
    for (auto& f : fx) f.Remap(m);
}

}  // namespace game
