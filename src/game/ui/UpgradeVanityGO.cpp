/*
 * Runs one shop card from its first coin step to its last look. A click checks the price, advances
 * currUpgradeIndex, takes coins or diamonds, and copies the new progress into the card's save
 * record. The two index fields decide the mode: currUpgradeIndex against maxUpgrade selects coins
 * or diamonds, and currItemIndex reaching the number of looks ends the card. The button is
 * refreshed last, once prices and balances have settled.
 */
#include "game/ui/UpgradeVanityGO.h"

#include "engine/rendering/ParticleSystem.h"
#include "game/economy/CoinManager.h"
#include "game/state/SaveManager.h"
#include "game/stations/GasStationManager.h"
#include "game/stations/StationManager.h"
#include "game/ui/InGameGUI.h"
#include "game/ui/TabsManager.h"

namespace game {


namespace {

// Needs a live SaveManager; Record checks for one before coming here.
SaveState& State() { return SaveManager::Instance->state; }

using engine::SetText;

void SetSprite(const engine::Ref<engine::Image>& img, const std::string& sprite) {
    if (img) img->sprite = sprite;
}

std::string Count(int steps) { return std::to_string(steps) + "/10"; }

}  // namespace

void UpgradeVanityGO::ShowCurrency(bool coins) {
    const TabsManager* tabs = TabsManager::instance;
    if (!currencyIcon || !tabs) return;
    currencyIcon->sprite = coins ? tabs->coinIcon : tabs->diamondIcon;
    currencyIcon->color = coins ? glm::vec4(1.0f, 0.78f, 0.15f, 1.0f) : glm::vec4(0.35f, 0.85f, 1.0f, 1.0f);
}

std::string UpgradeVanityGO::IncomeText(int percent) { return "income +" + std::to_string(percent) + "%"; }

// Points straight into the save's list, so writes through it change the state, and the pointer
// must not be kept across a resize of that list. It is null without a save manager or when the
// index is out of range, so callers test it.
TabPanelsDetials* UpgradeVanityGO::Record() const {
    if (!SaveManager::Instance || updPanelIndex < 0) return nullptr;
    auto& list = isStation ? State().stationVanityDeatils : State().envVanityDeatils;
    return static_cast<size_t>(updPanelIndex) < list.size() ? &list[static_cast<size_t>(updPanelIndex)] : nullptr;
}

void UpgradeVanityGO::ShowIcon(int e) {
    // With an empty list the upper clamp bound would be -1, below the lower one, which std::clamp
    // does not allow.
    if (iconsList.empty()) return;
    // With three icons, e = 3 shows index 2 and e = -1 shows index 0. Colours and captions may be
    // shorter lists; a missing entry leaves the previous one in place.
    const size_t i = static_cast<size_t>(std::clamp(e, 0, static_cast<int>(iconsList.size()) - 1));
    SetSprite(currIcon, iconsList[i]);
    if (currIcon && i < iconColors.size()) currIcon->color = iconColors[i];
    if (i < iconTextsList.size()) SetText(iconText, iconTextsList[i]);
}

void UpgradeVanityGO::SetButton(bool affordable) {
    engine::Button* b = coinBtn.get();
    if (!b) return;
    const GasStationManager* registry = GasStationManager::instance;
    b->interactable = affordable;
    if (auto* img = b->gameObject().GetComponent<engine::Image>()) {
        // The blue tint goes with the white sprite; an unaffordable button gets a neutral tint so
        // that the gray sprite shows in its own colour.
        img->color = affordable && InGameGUI::instance ? InGameGUI::instance->blueBtnColor : glm::vec4(1.0f);
        if (registry) img->sprite = affordable ? registry->white : registry->gray;
    }
}

// With maxUpgrade 10, the clicks that raise the index to 1 through 9 cost coins, the one that
// reaches 10 is free, and the next one pays diamonds, puts the look in place and returns the index
// to 0.
void UpgradeVanityGO::OnClickUpgradeBtn() {
    InGameGUI::TapFeedback(false);
    SaveState& s = State();
    if (Maxed()) return;
    // Judged by the index before this click raises it, so the free step still requires the coin
    // price to be at hand.
    const bool affordable = currUpgradeIndex < maxUpgrade ? coinAmt <= s.totalCoins : s.totalDiamonds >= diamondAmt;
    if (!affordable) return;

    engine::SetActive(upgdCountGo, true);
    currUpgradeIndex += 1;
    SetText(upgdCount_T, Count(currUpgradeIndex));
    if (filler) filler->fillAmount = static_cast<float>(currUpgradeIndex) / static_cast<float>(maxUpgrade);

    TabsManager* tabs = TabsManager::instance;
    if (currUpgradeIndex < maxUpgrade) {
        // LerpCoins is given the balance from before the payment, so it must be read before the
        // subtraction.
        const double old = s.totalCoins;
        s.totalCoins -= coinAmt;
        if (CoinManager::instance) CoinManager::instance->LerpCoins(old);
        ShowCurrency(true);
        if (coint_T) coint_T->color = glm::vec4(1.0f);
        // The price grows after it is paid: 100, then 125, then 156.25. It is not reset when a
        // look is bought, so the next series continues from the raised price.
        coinAmt *= coinMultiplier;
        SetText(coint_T, CoinManager::ConvertCoins(coinAmt));
    } else {
        ShowCurrency(false);
        SetText(coint_T, CoinManager::ConvertCoins(diamondAmt));
        SetText(upgrade_T, "buy");
        // The last step of a series is free: it only opens the diamond purchase.
        if (currUpgradeIndex > maxUpgrade) {
            if (CoinManager::instance) {
                CoinManager::instance->RemoveDiamond(diamondAmt);
            } else {
                s.totalDiamonds -= diamondAmt;
            }
            // Everything is hidden first, the default set included, so that only the newly bought
            // look remains visible.
            for (auto& look : upgradeItmes) engine::SetActive(look, false);
            engine::SetActive(defualtSet, false);
            if (InGameGUI* hud = InGameGUI::instance) hud->MoveCamToItems(itemsCamView);
            if (tabs) engine::SetActive(tabs->vanityPanel, false);
            currUpgradeIndex = 0;
            if (filler) filler->fillAmount = 0;
            // Raised only after the payment above, so this purchase costs the old price: 3
            // diamonds, then 5, then 7.
            diamondAmt += diamondMultipler;
            TabPanelsDetials* r = Record();
            if (r) r->incomeValue += incomeValue;
            // The label runs one step ahead of the record: with incomeValue 5 and nothing stored
            // yet, the record becomes 5 and the text says +10%, the bonus after another purchase.
            SetText(income_T, IncomeText((r ? r->incomeValue : 0) + incomeValue));
            if (static_cast<size_t>(currItemIndex) < upgradeItmes.size()) engine::SetActive(upgradeItmes[static_cast<size_t>(currItemIndex)], true);
            if (smokeFX) engine::ShowEffect(*smokeFX);
            SetText(upgdCount_T, Count(0));
            engine::SetActive(upgdCountGo, false);
            // Advanced only after the bought look was switched on by the old index. The logo, the
            // icon and the Maxed test below all rely on the new value.
            currItemIndex += 1;
            ShowTyreLogo();
            // Previews the next look, or stays on the one just bought when the icon list has no
            // further entry.
            ShowIcon(currItemIndex < static_cast<int>(iconsList.size()) ? currItemIndex : currItemIndex - 1);
            if (Maxed()) {
                if (coint_T) coint_T->gameObject().SetActive(false);
                engine::SetActive(max_T, true);
                SetButton(false);
                if (filler) filler->fillAmount = 1;
                if (currencyIcon) currencyIcon->gameObject().SetActive(false);
                SetText(income_T, IncomeText(incomeValue));
                SetText(upgrade_T, "");
            }
        }
    }
    if (TabPanelsDetials* r = Record()) {
        r->itemIndex = currItemIndex;
        r->upgradeIndex = currUpgradeIndex;
        r->coinAmt = coinAmt;
        r->diamondAmt = diamondAmt;
    }
    // Each call returns unless its own mode holds, so at most one sets the button. On a finished
    // card both return and the button stays disabled.
    UpdateCoinBtn();
    UpdateDiamondBtn();
}

// The tyre station's logo follows the GAS_STATION card's item index. That card uses its own index;
// any other card of the station looks the GAS_STATION card up in the HUD's list. An index outside
// the logo list leaves all logos hidden.
void UpgradeVanityGO::ShowTyreLogo() {
    StationManager* st = stationManager.get();
    if (!st || st->stationName != Stations::tyre) return;
    for (auto& logo : st->tyreLogos) engine::SetActive(logo, false);
    auto show = [st](int k) {
        if (k >= 0 && static_cast<size_t>(k) < st->tyreLogos.size()) engine::SetActive(st->tyreLogos[static_cast<size_t>(k)], true);
    };
    if (upgradeType == UpgradeType::GAS_STATION) {
        show(currItemIndex);
        return;
    }
    if (InGameGUI* hud = InGameGUI::instance) {
        for (const auto& card : hud->envtVanities) {
            if (card && card->upgradeType == UpgradeType::GAS_STATION) show(card->currItemIndex);
        }
    }
}

void UpgradeVanityGO::UpdateCoinBtn() {
    if (!CoinMode()) return;
    SetButton(coinAmt <= State().totalCoins);
    if (InGameGUI::instance) InGameGUI::instance->IsShopItemAvailbleToBuy();
}

void UpgradeVanityGO::UpdateDiamondBtn() {
    if (!DiamondMode()) return;
    SetButton(State().totalDiamonds >= diamondAmt);
    if (InGameGUI::instance) InGameGUI::instance->IsShopItemAvailbleToBuy();
}

// Brings a fully bought card to its finished appearance without a click. Here currItemIndex is one
// past the last look, hence the index minus one below.
void UpgradeVanityGO::ItemsMaxed() {
    if (!Maxed()) return;
    if (coint_T) coint_T->gameObject().SetActive(false);
    engine::SetActive(max_T, true);
    SetButton(false);
    if (filler) filler->fillAmount = 1;
    if (currencyIcon) currencyIcon->gameObject().SetActive(false);
    SetText(income_T, "income +15%");
    SetText(upgrade_T, "");
    ShowIcon(currItemIndex - 1);
    // A card with no looks counts as maxed at index 0, so the lower bound keeps -1 from being used
    // as an index.
    if (currItemIndex >= 1 && static_cast<size_t>(currItemIndex - 1) < upgradeItmes.size()) {
        engine::SetActive(upgradeItmes[static_cast<size_t>(currItemIndex - 1)], true);
    }
}

void UpgradeVanityGO::OnClickLockStation() {
    StationManager* st = stationManager.get();
    InGameGUI* hud = InGameGUI::instance;
    // Only a NONE card whose station is still locked shows the notice.
    if (!st || st->isUnlocked || upgradeType != UpgradeType::NONE || !hud) return;
    engine::SetActive(hud->upgradeBoughtNotification, true);
    if (hud->boughtIcon) hud->boughtIcon->sprite = icon;
    if (hud->boughtT) hud->boughtT->text = unlockStationString;
    hud->DisableNotify();
}

// Every Ref member of the card is listed here; a newly added one needs its own line, or it would
// keep its old target.
void UpgradeVanityGO::RemapRefs(const engine::RefMap& m) {
    filler.Remap(m);
    currIcon.Remap(m);
    iconText.Remap(m);
    for (auto& l : upgradeItmes) l.Remap(m);
    defualtSet.Remap(m);
    income_T.Remap(m);
    upgrade_T.Remap(m);
    upgdCountGo.Remap(m);
    upgdCount_T.Remap(m);
    smokeFX.Remap(m);
    currencyIcon.Remap(m);
    coint_T.Remap(m);
    max_T.Remap(m);
    coinBtn.Remap(m);
    lockBtn.Remap(m);
    stationManager.Remap(m);
}

}  // namespace game
