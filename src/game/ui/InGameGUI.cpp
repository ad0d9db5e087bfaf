#include "game/ui/InGameGUI.h"

#include <algorithm>

#include "engine/Runtime.h"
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
#include "platform/Services.h"

namespace game {

InGameGUI* InGameGUI::instance = nullptr;

namespace {

SaveState& State() { return SaveManager::Instance->state; }

bool Shown(const engine::Ref<engine::GameObject>& go) { return go && go->activeInHierarchy(); }

}  // namespace

std::string LevelText(int starCount) { return "Level " + std::to_string(starCount + 1); }

void InGameGUI::PlayTapClip(bool click) {
    InGameGUI* hud = instance;
    if (!hud || !SaveManager::Instance || !State().isSoundOn) return;
    if (engine::AudioSource* source = hud->tap.get()) {
        // One shared source: a new tap cuts the one still playing.
        source->clip = click ? hud->clickAudio : hud->tapAudio;
        source->Play();
    }
}

void InGameGUI::Vibrate() {
    if (platform::Haptics* h = platform::Services::Current().haptics) h->Vibrate();
}

void InGameGUI::TapFeedback(bool click) {
    PlayTapClip(click);
    if (SaveManager::Instance && State().isVibrationOn) Vibrate();
}

void InGameGUI::Awake() {
    instance = this;
    // The screen's sleep time-out is set to never by the front end while the game runs.
}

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
    // The conference room's camera is shown here once the quiz exists (ConferenceRoom.mainCam).
    if (level_T) level_T->text = LevelText(State().starCount);
    CheckLevelUp();
    for (size_t j = 0; j < upgradeList.size(); ++j) {
        UpgradeList* entry = upgradeList[j].get();
        if (!entry) continue;
        bool bought = entry->IsBought();
        entry->gameObject().SetActive(!bought);
        if (!bought) entry->SetupUpgradeBtn();
    }
    if (State().addedUpgradeIndex.size() == upgradeList.size()) engine::SetActive(upgradeDoneT, true);
    EnvVantiesDetials();
    StationVanitiesDetails();
    if (bgMusic && State().isMusicOn) bgMusic->Play();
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
    h->transform.SetPosition(glm::vec3(in.mousePosition, h->transform.position().z));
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
    if (FirstOpenEntryAffordable()) engine::SetActive(redDot, true);
}

bool InGameGUI::FirstOpenEntryAffordable() const {
    return std::any_of(upgradeList.begin(), upgradeList.end(), [](const auto& e) {
        return e && e->IsOpen() && e->upgradeAmt <= State().totalCoins;
    });
}

void InGameGUI::CheckAllListButtons() {
    engine::SetActive(redDot, false);
    for (const auto& e : upgradeList) {
        if (e && !e->IsBought()) e->SetupUpgradeBtn();
    }
    if (State().addedUpgradeIndex.size() == upgradeList.size()) engine::SetActive(upgradeDoneT, true);
}

void InGameGUI::DisableNotify() {
    if (notifyCo) return;
    notifyCo = StartRoutine(HideBannerCo());
}

engine::Routine InGameGUI::HideBannerCo() {
    co_await engine::Wait(kBannerSeconds);
    engine::SetActive(upgradeBoughtNotification, false);
    notifyCo = {};
}

bool InGameGUI::AllStationsAtMax() const {
    if (!GasStationManager::instance) return false;
    const auto& stations = GasStationManager::instance->stations;
    return std::all_of(stations.begin(), stations.end(),
                       [](const auto& s) { return s && s->upgradeStation && s->upgradeStation->isMax; });
}

void InGameGUI::CheckLevelUp() {
    if (!AllStationsAtMax()) {
        engine::SetActive(renovateRedDot, false);
    } else if (!Shown(renovatePanel)) {
        engine::SetActive(renovateRedDot, true);
    }
}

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
    OnClickRenovatePanel(false);
    if (AllStationsAtMax() || !GasStationManager::instance) return;
    for (const auto& ref : GasStationManager::instance->stations) {
        StationManager* s = ref.get();
        if (!s || !s->isUnlocked || !s->upgradeStation || s->upgradeStation->isMax) continue;
        MoveCamToItems(s->stationCamView);
        engine::SetActive(s->upgradePanel, true);
        if (s->upgradeArrow) {
            s->upgradeArrow->isTap = true;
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
    TabsManager* tabs = TabsManager::instance;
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
    // The vanity cards refresh their buttons and prices here once they exist
    // (UpgradeVanityGO.UpdateCoinBtn, UpdateDiamondBtn, coint_T, currencyIcon, upgrade_T).
}

void InGameGUI::IsStationUnlock() {
    // Shows each station card's buy or lock button once the vanity cards exist.
}

void InGameGUI::EnvVantiesDetials() {
    // No environment cards yet: nothing to create or restore. The cards restore their
    // looks from SaveState.envVanityDeatils here once they exist.
}

void InGameGUI::StationVanitiesDetails() {
    // Every station has a vanity record, cards or not: the slots read its income bonus.
    auto& records = State().stationVanityDeatils;
    size_t stations = GasStationManager::instance ? GasStationManager::instance->stations.size() : 0;
    if (records.size() != stations) {
        for (size_t i = 0; i < stations; ++i) records.emplace_back();
    }
    // The station cards restore their looks and the tyre logos from the records here once
    // they exist.
    IsShopItemAvailbleToBuy();
}

void InGameGUI::IsShopItemAvailbleToBuy() {
    engine::SetActive(shopRedDot, false);
    // Lit by the first affordable vanity card once the cards exist.
}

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

engine::Routine InGameGUI::FlyCo(engine::Ref<engine::GameObject> flyer, glm::vec3 to) {
    co_await engine::Wait(0.5f);
    engine::GameObject* f = flyer.get();
    if (!f) co_return;
    engine::Runtime::Current().tweens.Move(*f, to, 0.6f).OnComplete([flyer] { engine::SetActive(flyer, false); });
}

void InGameGUI::MoveCamToItems(glm::vec3 targetPos) { StartRoutine(MoveCamToItemsCo(targetPos)); }

engine::Routine InGameGUI::MoveCamToItemsCo(glm::vec3 targetPos) {
    if (!CameraMovement::instance) co_return;
    engine::Ref<engine::GameObject> rig(CameraMovement::instance->gameObject());
    glm::vec3 start = rig->transform.position();
    const float duration = 0.4f;
    float elapsed = 0;
    while (elapsed < duration) {
        if (!rig) co_return;
        rig->transform.SetPosition(start + (targetPos - start) * std::clamp(elapsed / duration, 0.0f, 1.0f));
        elapsed += engine::Runtime::Current().time.deltaTime;
        co_await engine::NextFrame();
    }
}

void InGameGUI::RemapRefs(const engine::RefMap& m) {
    for (auto* r : {&inGameGo, &upgradesListPanel, &redDot, &upgradeDoneT, &upgradeBoughtNotification, &renovatePanel,
                    &renovateRedDot, &shopRedDot, &hand, &starIcon, &vanityPanel, &conferencePanel, &transition,
                    &diamondToMove, &starToMove}) {
        r->Remap(m);
    }
    for (auto& e : upgradeList) e.Remap(m);
    for (auto& s : scrollViews) s.Remap(m);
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
