/*
 * Keeps the heads-up display in line with the save. Start hides the panels, fills the level label
 * and upgrade list and rebuilds the shop cards; after that the click handlers open and close
 * panels and recompute the notification dots. Each shop card is paired by position with a record
 * in one of two lists in SaveState, and the station cards must be rebuilt after the environment
 * cards because the tyre station's logo comes from an environment record. The banner, the flying
 * icons and the camera glide run as routines over several frames.
 */
#include "game/ui/InGameGUI.h"

#include <algorithm>
#include <cmath>

#include "engine/Runtime.h"
#include "game/conference/ConferenceRoom.h"
#include "game/economy/CoinManager.h"
#include "game/events/TaskProgress.h"
#include "game/state/SaveManager.h"
#include "game/stations/GasStationManager.h"
#include "game/stations/StationManager.h"
#include "game/stations/UpgradeArrow.h"
#include "game/stations/UpgradeList.h"
#include "game/stations/UpgradeStations.h"
#include "game/ui/CameraMovement.h"
#include "game/ui/DisableAllPanels.h"
#include "game/ui/TabsManager.h"
#include "game/ui/UpgradeVanityGO.h"
#include "platform/Services.h"

namespace game {

InGameGUI* InGameGUI::instance = nullptr;

namespace {

// Dereferences Instance without a test, so a SaveManager must exist first; PlayTapClip and
// TapFeedback, which may run without one, test Instance themselves.
SaveState& State() { return SaveManager::Instance->state; }

// Asks for visibility through the whole hierarchy: a panel that is active under a hidden parent
// counts as not shown, and so does an empty reference.
bool Shown(const engine::Ref<engine::GameObject>& go) { return go && go->activeInHierarchy(); }

}  // namespace

// Stars count from zero and levels from one: 0 stars give "Level 1", 4 stars give "Level 5".
std::string LevelText(int starCount) { return "Level " + std::to_string(starCount + 1); }

// Static, so callers need no HUD reference; without a HUD, without a save or with sound off it
// stays silent.
void InGameGUI::PlayTapClip(bool click) {
    InGameGUI* hud = instance;
    if (!hud || !SaveManager::Instance || !State().isSoundOn) return;
    if (engine::AudioSource* source = hud->tap.get()) {
        // One shared source: a new tap cuts the one still playing.
        source->clip = click ? hud->clickAudio : hud->tapAudio;
        source->Play();
    }
}

// Does not look at the vibration switch, so callers test it first. On a platform without haptics
// nothing happens.
void InGameGUI::Vibrate() {
    if (platform::Haptics* h = platform::Services::Current().haptics) h->Vibrate();
}

// Sound and vibration obey separate switches, so a muted game can still vibrate.
void InGameGUI::TapFeedback(bool click) {
    PlayTapClip(click);
    if (SaveManager::Instance && State().isVibrationOn) Vibrate();
}

void InGameGUI::Awake() {
    instance = this;
    // The screen's sleep time-out is set to never by the front end while the game runs.
}

// Clears the pointer only while it is still this object's, so a HUD that woke later and took over
// instance is not lost.
void InGameGUI::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void InGameGUI::OnEnable() {
    engine::SetActive(diamondToMove, false);
    engine::SetActive(starToMove, false);
    engine::SetActive(inGameGo, true);
    engine::SetActive(transition, false);
    engine::SetActive(upgradeDoneT, false);
    engine::SetActive(upgradeBoughtNotification, false);
    // An entry's index is its position in the list, gaps included: if entry 1 is empty, entry 2
    // still gets index 2.
    for (size_t j = 0; j < upgradeList.size(); ++j) {
        if (upgradeList[j]) upgradeList[j]->index = static_cast<int>(j);
    }
}

void InGameGUI::Start() {
    engine::SetActive(renovatePanel, false);
    engine::SetActive(upgradesListPanel, false);
    engine::SetActive(redDot, false);
    engine::SetActive(conferencePanel, false);
    engine::SetActive(vanityPanel, false);
    if (ConferenceRoom* room = ConferenceRoom::instance; room && room->mainCam) room->mainCam->gameObject().SetActive(true);
    if (level_T) level_T->text = LevelText(State().starCount);
    // Runs after renovatePanel was hidden above, because CheckLevelUp lights the renovate dot only
    // while that panel is not shown.
    CheckLevelUp();
    for (size_t j = 0; j < upgradeList.size(); ++j) {
        UpgradeList* entry = upgradeList[j].get();
        if (!entry) continue;
        bool bought = entry->IsBought();
        entry->gameObject().SetActive(!bought);
        if (!bought) entry->SetupUpgradeBtn();
    }
    if (State().addedUpgradeIndex.size() == upgradeList.size()) engine::SetActive(upgradeDoneT, true);
    // The order matters: StationVanitiesDetails reads the environment records for the tyre logo
    // and ends by comparing prices on both card lists, so the environment cards must already carry
    // their saved values.
    EnvVantiesDetials();
    StationVanitiesDetails();
}

void InGameGUI::Update() {
    engine::Runtime& rt = engine::Runtime::Current();
    engine::GameObject* h = hand.get();
    if (!h) return;
    const engine::Input& in = rt.input;
    // The hand appears once the pointer has been used, so a still screen shows none.
    if (in.GetMouseButtonDown()) handShown_ = true;
    h->SetActive(handShown_);
    if (!handShown_) return;
    // Only x and y follow the pointer; the hand keeps its own z and with it its depth.
    h->transform.SetPosition(glm::vec3(in.mousePosition, h->transform.position().z));
    // Two separate tests, press first: if press and release fall in the same frame, the hand ends
    // on the released picture.
    if (handImg) {
        if (in.GetMouseButtonDown()) handImg->sprite = tapped;
        if (in.GetMouseButtonUp()) handImg->sprite = released;
    }
}

void InGameGUI::OnClickUpgradeList(bool open) {
    TapFeedback(true);
    if (DisableAllPanels::instance) DisableAllPanels::instance->DisablePanels();
    engine::SetActive(upgradeBoughtNotification, false);
    engine::SetActive(upgradesListPanel, open);
    if (open) {
        engine::SetActive(redDot, false);
        CheckAllListButtons();
        tasks::Report(EventType_::VISIT_UPGRADE_PANEL);
        return;
    }
    // On closing, the dot comes back if something can still be bought, since opening the list
    // cleared it.
    if (FirstOpenEntryAffordable()) engine::SetActive(redDot, true);
}

// True as soon as any open entry costs no more than the coins held, wherever it stands in the
// list. With 100 coins, a price of exactly 100 counts.
bool InGameGUI::FirstOpenEntryAffordable() const {
    return std::any_of(upgradeList.begin(), upgradeList.end(), [](const auto& e) {
        return e && e->IsOpen() && e->upgradeAmt <= State().totalCoins;
    });
}

// Also called each time the list opens, so the buttons are redone for the coins held at that
// moment. Bought entries are skipped; Start has already hidden those bought earlier.
void InGameGUI::CheckAllListButtons() {
    engine::SetActive(redDot, false);
    for (const auto& e : upgradeList) {
        if (e && !e->IsBought()) e->SetupUpgradeBtn();
    }
    if (State().addedUpgradeIndex.size() == upgradeList.size()) engine::SetActive(upgradeDoneT, true);
}

// The handle doubles as a running flag: a call during the wait starts no second timer. With calls
// at 0 s and 1.5 s, the banner goes at 2 s, counted from the first.
void InGameGUI::DisableNotify() {
    if (notifyCo) return;
    notifyCo = StartRoutine(HideBannerCo());
}

engine::Routine InGameGUI::HideBannerCo() {
    co_await engine::Wait(kBannerSeconds);
    engine::SetActive(upgradeBoughtNotification, false);
    // Must be cleared here, or DisableNotify would take the timer as still running and never hide
    // a later banner.
    notifyCo = {};
}

// A missing manager, an empty station reference or a station without an upgradeStation gives
// false. An existing but empty station list gives true, as all_of does on an empty range.
bool InGameGUI::AllStationsAtMax() const {
    if (!GasStationManager::instance) return false;
    const auto& stations = GasStationManager::instance->stations;
    return std::all_of(stations.begin(), stations.end(),
                       [](const auto& s) { return s && s->upgradeStation && s->upgradeStation->isMax; });
}

// With every station at its maximum and the renovate panel open, the dot is left as it is; closing
// the panel lights it.
void InGameGUI::CheckLevelUp() {
    if (!AllStationsAtMax()) {
        engine::SetActive(renovateRedDot, false);
    } else if (!Shown(renovatePanel)) {
        engine::SetActive(renovateRedDot, true);
    }
}

// Opening clears the dot and closing brings it back while all stations are at their maximum. The
// flag also picks the feedback: the click clip on opening, the tap clip on closing.
void InGameGUI::OnClickRenovatePanel(bool open) {
    TapFeedback(open);
    if (DisableAllPanels::instance) DisableAllPanels::instance->DisablePanels();
    bool allMax = AllStationsAtMax();
    if (open) {
        engine::SetActive(renovateRedDot, false);
        if (renovateBtnT) renovateBtnT->text = allMax ? "COMING SOON" : "UPGRADE";
        engine::SetActive(renovatePanel, true);
        return;
    }
    if (allMax) engine::SetActive(renovateRedDot, true);
    engine::SetActive(renovatePanel, false);
}

void InGameGUI::OnClickRenovateButton() {
    // Must come first: it closes the renovate panel and also every station panel, so called later
    // it would close the upgrade panel opened below.
    OnClickRenovatePanel(false);
    if (AllStationsAtMax() || !GasStationManager::instance) return;
    for (const auto& ref : GasStationManager::instance->stations) {
        StationManager* s = ref.get();
        // Takes the first station in list order that is unlocked and below its maximum, then
        // returns; later candidates are not touched.
        if (!s || !s->isUnlocked || !s->upgradeStation || s->upgradeStation->isMax) continue;
        MoveCamToItems(s->stationCamView);
        engine::SetActive(s->upgradePanel, true);
        if (s->upgradeArrow) {
            s->upgradeArrow->isTap = true;
            // The arrow is hidden because it may show only while its station's upgrade panel is
            // closed.
            engine::SetActive(s->upgradeArrow->arrowIcon, false);
        }
        s->upgradeStation->SetTextData();
        return;
    }
}

void InGameGUI::OnClickOpenUpgradeVanity() {
    TapFeedback(true);
    if (DisableAllPanels::instance) DisableAllPanels::instance->DisablePanels();
    engine::SetActive(vanityPanel, true);
    // The shop opening is when its tab manager becomes active: the station cards show
    // their buy or lock buttons for the stations owned now.
    IsStationUnlock();
    TabsManager* tabs = TabsManager::instance;
    // Puts every tab into its closed look first, so that opening the first one below leaves
    // exactly one open whichever was open before. The tab lists may be shorter than scrollViews,
    // hence the size tests.
    for (size_t i = 0; i < scrollViews.size(); ++i) {
        if (scrollViews[i]) scrollViews[i]->gameObject().SetActive(false);
        if (tabs && i < tabs->acitvedTabs.size()) engine::SetActive(tabs->acitvedTabs[i], false);
        if (tabs && i < tabs->deactivedTabs.size()) engine::SetActive(tabs->deactivedTabs[i], true);
    }
    if (!scrollViews.empty() && scrollViews[0]) {
        scrollViews[0]->gameObject().SetActive(true);
        scrollViews[0]->SetVerticalNormalizedPosition(1.0f);
    }
    if (tabs && !tabs->acitvedTabs.empty()) engine::SetActive(tabs->acitvedTabs[0], true);
    if (tabs && !tabs->deactivedTabs.empty()) engine::SetActive(tabs->deactivedTabs[0], false);
    // A card sells in two stages: upgrades for coins until currUpgradeIndex reaches maxUpgrade,
    // then a purchase for diamonds. With maxUpgrade 10, index 9 shows coinAmt and "upgrade", index
    // 10 shows diamondAmt and the buy text.
    auto refresh = [](UpgradeVanityGO& card, const char* buy) {
        card.UpdateCoinBtn();
        card.UpdateDiamondBtn();
        if (card.Maxed()) return;  // its button reads MAX
        const bool coins = card.currUpgradeIndex < card.maxUpgrade;
        if (card.coint_T) card.coint_T->text = CoinManager::ConvertCoins(coins ? card.coinAmt : card.diamondAmt);
        card.ShowCurrency(coins);
        if (card.upgrade_T) card.upgrade_T->text = coins ? "upgrade" : buy;
    };
    for (auto& c : stationVanities) {
        if (c) refresh(*c, "Buy");
    }
    for (auto& c : envtVanities) {
        if (c) refresh(*c, "buy");
    }
}

// The coin button and the lock button exclude each other. A card without a stationManager counts
// as locked.
void InGameGUI::IsStationUnlock() {
    for (auto& ref : stationVanities) {
        UpgradeVanityGO* c = ref.get();
        if (!c) continue;
        const bool open = c->stationManager && c->stationManager->isUnlocked;
        if (c->coinBtn) c->coinBtn->gameObject().SetActive(open);
        if (c->lockBtn) c->lockBtn->gameObject().SetActive(!open);
    }
}

namespace {

// Brings a card's record to values the card can hold, saying what it changed: a save
// edited by hand, or written by a version with other cards, must not give a look that was
// never bought or a bonus beyond what the looks give.
void FitRecord(TabPanelsDetials& r, const UpgradeVanityGO& card, const std::string& name) {
    // itemIndex 0 stands for the default set and 1 to looks for the bought ones, so looks itself
    // is a valid value.
    const int looks = static_cast<int>(card.upgradeItmes.size());
    // Clamps in place and logs only a real change. The limits must be in order for clamp, so
    // maxUpgrade may not be negative.
    auto fit = [&](auto& v, auto lo, auto hi, const char* field) {
        const auto was = v;
        v = std::clamp(v, lo, hi);
        if (v != was) {
            platform::WriteLog(name + "." + field + " was " + std::to_string(was) + ", set to " + std::to_string(v));
        }
    };
    fit(r.itemIndex, 0, looks, "itemIndex");
    fit(r.upgradeIndex, 0, card.maxUpgrade, "upgradeIndex");
    // The ceiling is one bonus per look: 3 looks at 5 each allow at most 15.
    fit(r.incomeValue, 0, looks * card.incomeValue, "incomeValue");
    // Written as a negated comparison so that NaN, which fails every comparison, is caught too;
    // isfinite then catches infinity, which is greater than zero.
    if (!(r.coinAmt > 0) || !std::isfinite(r.coinAmt)) {
        platform::WriteLog(name + ".coinAmt was " + std::to_string(r.coinAmt) + ", set to the card's starting price");
        r.coinAmt = card.coinAmt;
    }
    if (r.diamondAmt < 1) {
        platform::WriteLog(name + ".diamondAmt was " + std::to_string(r.diamondAmt) + ", set to the card's starting price");
        r.diamondAmt = card.diamondAmt;
    }
}

// The records for a list of cards: one per position, missing ones created with the
// card's starting prices, extra ones (bonuses no card can show) dropped.
void MatchRecords(std::vector<TabPanelsDetials>& records, size_t count, const std::vector<engine::Ref<UpgradeVanityGO>>& cards,
                  const char* listName) {
    if (records.size() > count) {
        platform::WriteLog(std::string(listName) + " held " + std::to_string(records.size()) + " records for " +
                           std::to_string(count) + "; the extra ones are dropped");
        records.resize(count);
    }
    // The new record's position is the current size, so 2 records and a count of 4 create
    // positions 2 and 3. A position without a card keeps the record's default prices.
    while (records.size() < count) {
        TabPanelsDetials r;
        const size_t i = records.size();
        if (i < cards.size() && cards[i]) {
            r.coinAmt = cards[i]->coinAmt;
            r.diamondAmt = cards[i]->diamondAmt;
        }
        records.push_back(r);
    }
}

// Copies a saved record into its card and hides all its looks; ShowLook must follow to show the
// right one. A negative updPanelIndex turns into a huge unsigned number and is rejected by the
// range test, like one past the end.
void Rebuild(UpgradeVanityGO& card, std::vector<TabPanelsDetials>& records, const char* listName) {
    const size_t at = static_cast<size_t>(card.updPanelIndex);
    if (at >= records.size()) return;
    TabPanelsDetials& r = records[at];
    // Before anything is copied, so the card receives only fitted values.
    FitRecord(r, card, std::string(listName) + "[" + std::to_string(at) + "]");
    card.currUpgradeIndex = r.upgradeIndex;
    card.currItemIndex = r.itemIndex;
    engine::SetActive(card.upgdCountGo, card.currUpgradeIndex > 0);
    if (card.upgdCount_T) card.upgdCount_T->text = std::to_string(card.currUpgradeIndex) + "/10";
    // Both sides are converted to float first; integer division would leave the bar empty until
    // the maximum. Index 4 of 10 fills 0.4.
    if (card.filler) card.filler->fillAmount = static_cast<float>(card.currUpgradeIndex) / static_cast<float>(card.maxUpgrade);
    engine::SetActive(card.max_T, false);
    if (card.coint_T) card.coint_T->gameObject().SetActive(true);
    // The label shows the saved bonus plus one more step of the card: a saved 10 with a step of 5
    // is shown as 15.
    if (card.income_T) card.income_T->text = UpgradeVanityGO::IncomeText(r.incomeValue + card.incomeValue);
    // From here on the card holds its current prices, no longer its starting ones. MatchRecords
    // and FitRecord fall back on the starting prices, so they have to run before this.
    card.coinAmt = r.coinAmt;
    card.diamondAmt = r.diamondAmt;
    for (auto& look : card.upgradeItmes) engine::SetActive(look, false);
}

// Look k sits at upgradeItmes[k - 1], since 0 is the default set: k = 2 shows element 1 with icon
// 2. Relies on FitRecord having kept k within the list.
void ShowLook(UpgradeVanityGO& card) {
    const int k = card.currItemIndex;
    if (k <= 0) {
        engine::SetActive(card.defualtSet, true);
        card.ShowIcon(0);
        return;
    }
    engine::SetActive(card.defualtSet, false);
    engine::SetActive(card.upgradeItmes[static_cast<size_t>(k - 1)], true);
    if (card.Maxed()) {
        card.ItemsMaxed();
    } else {
        card.ShowIcon(k);
    }
}

}  // namespace

void InGameGUI::EnvVantiesDetials() {
    auto& records = State().envVanityDeatils;
    // With no environment cards at all the records stay untouched; matching them to a count of
    // zero would drop every saved purchase.
    if (records.size() != envtVanities.size() && !envtVanities.empty()) {
        MatchRecords(records, envtVanities.size(), envtVanities, "envVanityDeatils");
    }
    for (auto& ref : envtVanities) {
        if (!ref) continue;
        Rebuild(*ref, records, "envVanityDeatils");
        ShowLook(*ref);
    }
}

void InGameGUI::StationVanitiesDetails() {
    // Every station has a vanity record, cards or not: the slots read its income bonus.
    auto& records = State().stationVanityDeatils;
    const size_t stations = GasStationManager::instance ? GasStationManager::instance->stations.size() : 0;
    if (records.size() != stations) MatchRecords(records, stations, stationVanities, "stationVanityDeatils");
    for (auto& ref : stationVanities) {
        UpgradeVanityGO* card = ref.get();
        if (!card) continue;
        Rebuild(*card, records, "stationVanityDeatils");
        // The tyre station wears the logo of the gas-station look bought in the shop.
        if (StationManager* st = card->stationManager.get(); st && st->stationName == Stations::tyre) {
            for (auto& logo : st->tyreLogos) engine::SetActive(logo, false);
            const auto& env = State().envVanityDeatils;
            for (size_t j = 0; j < envtVanities.size(); ++j) {
                if (!envtVanities[j] || envtVanities[j]->upgradeType != UpgradeType::GAS_STATION || j >= env.size()) continue;
                // Used without the minus one of ShowLook: tyreLogos[0] belongs to the default
                // look, so itemIndex 2 shows tyreLogos[2]. An index beyond the logos shows none.
                const size_t logo = static_cast<size_t>(env[j].itemIndex);
                if (logo < st->tyreLogos.size()) engine::SetActive(st->tyreLogos[logo], true);
            }
        }
        ShowLook(*card);
    }
    // Last, because it compares the prices that the rebuilding has just put on the cards.
    IsShopItemAvailbleToBuy();
}

void InGameGUI::RefreshVanityButtons() {
    for (auto* list : {&stationVanities, &envtVanities}) {
        for (auto& c : *list) {
            if (!c) continue;
            c->UpdateCoinBtn();
            c->UpdateDiamondBtn();
        }
    }
}

// Hides the dot, then lights it at the first card whose current stage is covered: coins while
// below maxUpgrade, diamonds from there on. One such card is enough, so the search stops there.
void InGameGUI::IsShopItemAvailbleToBuy() {
    engine::SetActive(shopRedDot, false);
    const SaveState& s = State();
    for (auto* list : {&stationVanities, &envtVanities}) {
        for (auto& ref : *list) {
            const UpgradeVanityGO* c = ref.get();
            if (!c) continue;
            const bool affordable = c->currUpgradeIndex < c->maxUpgrade ? s.totalCoins >= c->coinAmt
                                                                         : s.totalDiamonds >= c->diamondAmt;
            if (affordable) {
                engine::SetActive(shopRedDot, true);
                return;
            }
        }
    }
}

// The target is read now, at the call, so the diamond flies to where the counter's icon was at
// this moment.
void InGameGUI::MoveDiamondToPos(glm::vec3 pos) {
    if (!diamondToMove || !CoinManager::instance || !CoinManager::instance->diamondIcon) return;
    diamondToMove->transform.SetPosition(pos);
    diamondToMove->SetActive(true);
    StartRoutine(FlyCo(diamondToMove, CoinManager::instance->diamondIcon->transform().position()));
}

void InGameGUI::MoveStarToPos(glm::vec3 pos) {
    if (!starToMove || !starIcon) return;
    starToMove->transform.SetPosition(pos);
    starToMove->SetActive(true);
    StartRoutine(FlyCo(starToMove, starIcon->transform.position()));
}

// The icon rests 0.5 s where it was placed, then flies for 0.6 s, and is hidden about 1.1 s after
// the start. The reference is taken by value so that it outlives the caller, and is resolved only
// after the wait because the object may be gone by then.
engine::Routine InGameGUI::FlyCo(engine::Ref<engine::GameObject> flyer, glm::vec3 to) {
    co_await engine::Wait(0.5f);
    engine::GameObject* f = flyer.get();
    if (!f) co_return;
    engine::Runtime::Current().tweens.Move(*f, to, 0.6f).OnComplete([flyer] { engine::SetActive(flyer, false); });
}

void InGameGUI::MoveCamToItems(glm::vec3 targetPos) { StartRoutine(MoveCamToItemsCo(targetPos)); }

engine::Routine InGameGUI::MoveCamToItemsCo(glm::vec3 targetPos) {
    if (!CameraMovement::instance) co_return;
    // Held as a reference, not a raw pointer, so the loop can notice between frames that the
    // camera rig was destroyed.
    engine::Ref<engine::GameObject> rig(CameraMovement::instance->gameObject());
    glm::vec3 start = rig->transform.position();
    const float duration = 0.4f;
    float elapsed = 0;
    while (elapsed < duration) {
        if (!rig) co_return;
        // Moves in a straight line at even speed from the starting point: after 0.1 s of the 0.4 s
        // the rig is a quarter of the way.
        rig->transform.SetPosition(start + (targetPos - start) * std::clamp(elapsed / duration, 0.0f, 1.0f));
        elapsed += engine::Runtime::Current().time.deltaTime;
        co_await engine::NextFrame();
    }
}

// Every reference field of the class has to be listed here; one left out would keep pointing at
// its old object after the remap. A new field needs its own line.
void InGameGUI::RemapRefs(const engine::RefMap& m) {
    for (auto* r : {&inGameGo, &upgradesListPanel, &redDot, &upgradeDoneT, &upgradeBoughtNotification, &renovatePanel,
                    &renovateRedDot, &shopRedDot, &hand, &starIcon, &vanityPanel, &conferencePanel, &transition,
                    &diamondToMove, &starToMove}) {
        r->Remap(m);
    }
    for (auto& e : upgradeList) e.Remap(m);
    for (auto& s : scrollViews) s.Remap(m);
    for (auto& c : stationVanities) c.Remap(m);
    for (auto& c : envtVanities) c.Remap(m);
    boughtIcon.Remap(m);
    boughtT.Remap(m);
    bgMusic.Remap(m);
    tap.Remap(m);
    renovateBtnT.Remap(m);
    tempCam.Remap(m);
    handImg.Remap(m);
    level_T.Remap(m);
}

}  // namespace game
