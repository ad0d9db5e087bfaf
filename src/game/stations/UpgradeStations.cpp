/*
 * Runs a station's level upgrades. UpgradeStationValue takes the price and raises level and
 * amounts in the saved record, then hands over to SetTextData, which grants a star when the step
 * is full, redraws the panel and marks the station maxed at the top. The record is the source, and
 * DrawPanelTexts copies it into the members that other classes read. A new star can reveal
 * stations through UnlockStations, whose MoveCamera flight ends with the revealed station's buy
 * panel open. OnEnable has to set maxLevel before any of this compares a level with it.
 */
#include "game/stations/UpgradeStations.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/NumberFormat.h"
#include "engine/Runtime.h"
#include "game/conference/ConferenceRoom.h"
#include "game/economy/CoinManager.h"
#include "game/events/TaskProgress.h"
#include "game/state/SaveManager.h"
#include "game/stations/GasStationManager.h"
#include "game/stations/StationManager.h"
#include "game/stations/TapOnLocked.h"
#include "game/stations/UpgradeArrow.h"
#include "game/ui/CameraMovement.h"
#include "game/ui/DisableAllPanels.h"
#include "game/ui/InGameGUI.h"

namespace game {

namespace {

SaveState& State() { return SaveManager::Instance->state; }

void ShowText(const engine::Ref<engine::Text>& t, bool shown) {
    if (t) t->gameObject().SetActive(shown);
}

void SetButton(const engine::Ref<engine::Button>& button, bool usable) {
    engine::Button* b = button.get();
    if (!b) return;
    b->interactable = usable;
    GasStationManager::instance->ShowUsable(b->gameObject(), usable);
}

}  // namespace

// Returns the increase, not the new amount. Halves round to the even neighbour in the default
// rounding mode: 10 at a factor of 0.25 gives 2.5, so 2, and the caller ends at 12. A small amount
// may not grow at all, as 1 at 0.25 rounds to 0.
double LevelGrowth(double amount, float factor) {
    float grown = static_cast<float>(amount) * factor;
    return static_cast<double>(std::nearbyint(grown));
}

// The top level: steps 5 and 10 give 15, the same top that SanitizeStationRecord works out.
float UpgradeStations::SumOfSteps() const {
    return static_cast<float>(std::accumulate(maxLevelSteps.begin(), maxLevelSteps.end(), 0));
}

void UpgradeStations::OnEnable() {
    maxLevel = SumOfSteps();
    if (upgradeFX) upgradeFX->gameObject().SetActive(false);
    if (upgradeArrow) upgradeArrow->gameObject().SetActive(false);
}

// Expects the price to be covered; SetTextData makes the button usable only when it is. The price
// is taken before it grows, so the player pays the amount that was on the panel.
void UpgradeStations::UpgradeStationValue() {
    StationManager& st = *station;
    const size_t i = static_cast<size_t>(st.stationIndex);
    if (scaleStation) scaleStation->Play("Station Scale");
    if (st.upgradePanel) {
        if (auto* anim = st.upgradePanel->GetComponent<engine::Animator>()) anim->Play("Task BG Claim");
    }
    if (upgradeFX) {
        upgradeFX->gameObject().SetActive(false);
        engine::ShowEffect(upgradeFX->gameObject());
    }
    if (upgradeArrow) {
        engine::GameObject& a = upgradeArrow->gameObject();
        // The sequence ends with the arrow shown whatever its state was, and the off and on in the
        // middle gives it a fresh activation even if it was already visible.
        a.SetActive(true);
        a.SetActive(false);
        a.SetActive(true);
    }
    // A flash cut short never reaches its own reset, so colour and scale are restored here before
    // the next one starts.
    if (coinTextColorCo) {
        StopRoutine(coinTextColorCo);
        coinTextColorCo = {};
        if (earnCoin_T) {
            earnCoin_T->color = defaultTextColor;
            earnCoin_T->transform().SetLocalScale(glm::vec3(1.0f));
        }
    }
    coinTextColorCo = StartRoutine(DefaultCoinText());

    SaveManager::Instance->UpdateState();
    if (State().isVibrationOn) InGameGUI::Vibrate();

    const double old = State().totalCoins;
    State().totalCoins -= State().gasStationDetails[i].upgradeAmt;
    if (CoinManager::instance) CoinManager::instance->LerpCoins(old);

    // The count-up above may have saved, which replaces the record: read it anew.
    GasStationDetails& r = State().gasStationDetails[i];
    r.currLevel += 1;
    r.currStepLvl += 1;
    r.earnAmt += LevelGrowth(r.earnAmt, earnMultiplier);
    r.upgradeAmt += LevelGrowth(r.upgradeAmt, upgradeMultiplier);

    if (State().isSoundOn) {
        // The level has already been raised, so the purchase that reaches the top plays the
        // station's own sound instead of the tap clip.
        if (maxLevel > static_cast<float>(r.currLevel)) {
            InGameGUI::PlayTapClip(false);
        } else if (st.unlockedGo) {
            st.unlockedGo->Play();
        }
    }
    const size_t step = static_cast<size_t>(r.stepIndex);
    // Must come before SetTextData, which resets the step level and moves to the next step once
    // the star is taken; the test for a completed step would then fail.
    tasks::ReportStationLevel(st.stationName, step < maxLevelSteps.size() && r.currStepLvl == maxLevelSteps[step]);
    SetTextData();
}

// Brings the working values in line with the record. ReduceWaitTime and MultiplyProfit calculate
// from these copies, so a change made only in the record must be followed by this call.
void UpgradeStations::DrawPanelTexts() {
    const GasStationDetails& r = State().gasStationDetails[static_cast<size_t>(station->stationIndex)];
    curLevel = r.currLevel;
    waitTime = r.waitTime;
    earnAmt = r.earnAmt;
    upgradeAmt = r.upgradeAmt;
    if (waitTime_T) waitTime_T->text = engine::FormatGeneral(r.waitTime);
    if (earnCoin_T) earnCoin_T->text = CoinManager::ConvertCoins(r.earnAmt);
    if (upgradeCoin_T) upgradeCoin_T->text = CoinManager::ConvertCoins(r.upgradeAmt);
    if (currLev_T) currLev_T->text = "LEVEL " + std::to_string(r.currLevel);
}

// Changes only the display and isMax; the record's isMaxed flag is set by SetTextData.
void UpgradeStations::DrawMaxed() {
    isMax = true;
    ShowText(upgradeCoin_T, false);
    if (maxT) {
        maxT->gameObject().SetActive(true);
        maxT->text = "MAX";
    }
    engine::SetActive(diamondGO, false);
    SetButton(upgradeBtn, false);
    if (station->upgradeArrow) engine::SetActive(station->upgradeArrow->arrowIcon, false);
    if (levelFiller) levelFiller->fillAmount = 1.0f;
}

void UpgradeStations::SetTextData() {
    StationManager& st = *station;
    const size_t i = static_cast<size_t>(st.stationIndex);
    // A maxed record has its step index one past the last step, where maxLevelSteps[step] has no
    // entry. AtMax draws such a station instead.
    if (State().gasStationDetails[i].isMaxed) return;
    GasStationManager& registry = *GasStationManager::instance;

    GasStationDetails& r = State().gasStationDetails[i];
    const size_t step = static_cast<size_t>(r.stepIndex);
    if (levelFiller) {
        // By the rule in StarsFitLevel, level 1 already counts as step level 1, yet a new station
        // should show an empty bar. Level 3 in a first step of 5 shows 3 / 5 = 0.6.
        levelFiller->fillAmount = r.currLevel == 1 ? 0.0f
                                                   : static_cast<float>(r.currStepLvl) / static_cast<float>(maxLevelSteps[step]);
    }

    // With steps 5 and 10, level 5 lands here with index 0 and leaves with index 1, step level 0
    // and doubled earnings. At level 15 the index becomes 2, and the comparison with maxLevel
    // below marks the station maxed in the same call.
    if (r.currStepLvl == maxLevelSteps[step]) {
        InGameGUI* hud = InGameGUI::instance;
        if (hud && diamondPos) hud->MoveDiamondToPos(diamondPos->transform.position());
        if (step < stars.size() && stars[step]) {
            stars[step]->sprite = registry.star_Y;
            stars[step]->color = glm::vec4(1.0f);
        }
        if (CoinManager::instance) {
            CoinManager::instance->AddDiamonds(1);
        } else {
            State().totalDiamonds += 1;
        }
        // Raised before UnlockStations, which compares it with each station's stationUnlockAt.
        State().starCount += 1;
        if (hud && hud->level_T) hud->level_T->text = LevelText(State().starCount);
        UnlockStations();
        if (hud && step < stars.size() && stars[step]) hud->MoveStarToPos(stars[step]->transform().position());
        engine::SetActive(st.bonusPanel, true);
        // Besides starting the next step, this keeps a later redraw from granting the same star
        // again.
        r.currStepLvl = 0;
        r.stepIndex += 1;
        r.earnAmt *= 2;
        StartRoutine(ResetFillerCo());
        if (State().starCount == 1 && ConferenceRoom::instance) ConferenceRoom::instance->FirstStar();
    }

    // The texts and working values from the record, a completed star included.
    DrawPanelTexts();

    if (maxLevel > static_cast<float>(r.currLevel)) {
        isMax = false;
        ShowText(upgradeCoin_T, true);
        if (maxT) {
            maxT->gameObject().SetActive(false);
            maxT->text.clear();
        }
        bool affordable = r.upgradeAmt <= State().totalCoins;
        SetButton(upgradeBtn, affordable);
        if (affordable) {
            ApplyUpgradeArrowRule(st);
        } else if (st.upgradeArrow) {
            engine::SetActive(st.upgradeArrow->arrowIcon, false);
        }
    } else {
        // Set ahead of UpdateState below, so the flag is part of what gets saved.
        r.isMaxed = true;
        DrawMaxed();
    }

    SaveManager::Instance->UpdateState();
    if (InGameGUI::instance) InGameGUI::instance->CheckLevelUp();
}

// Redraws a maxed station, for example after MultiplyProfit has changed its amounts. It neither
// saves nor touches the record.
void UpgradeStations::AtMax() {
    DrawPanelTexts();
    DrawMaxed();
}

// Reveals stations whose star count has been reached. The one at position 0 is left out, and a
// station already active is skipped, so it is not revealed a second time by later stars.
void UpgradeStations::UnlockStations() {
    GasStationManager& registry = *GasStationManager::instance;
    for (size_t k = 1; k < registry.stations.size(); ++k) {
        StationManager* s = registry.stations[k].get();
        if (!s || State().starCount < s->stationUnlockAt || s->gameObject().activeInHierarchy()) continue;
        // MoveCamera uses this as a position in registry.stations, so stationIndex has to match
        // the station's place in that list.
        camMoveToStation = s->stationIndex;
        s->gameObject().SetActive(true);
        if (s->smoke) engine::ShowEffect(*s->smoke);
        if (k < registry.stationLockSets.size()) engine::SetActive(registry.stationLockSets[k], false);
        StartRoutine(MoveCamera());
    }
}

engine::Routine UpgradeStations::DefaultCoinText() {
    if (earnCoin_T) {
        earnCoin_T->color = yellow;
        earnCoin_T->transform().SetLocalScale({1.0f, 1.3f, 0.0f});
    }
    co_await engine::Wait(0.2f);
    if (earnCoin_T) {
        earnCoin_T->color = defaultTextColor;
        earnCoin_T->transform().SetLocalScale(glm::vec3(1.0f));
    }
    // Clears the handle so that UpgradeStationValue does not stop a flash that has already
    // finished.
    coinTextColorCo = {};
}

engine::Routine UpgradeStations::ResetFillerCo() {
    co_await engine::Wait(0.5f);
    // The full bar stays visible for half a second. isMax is read after the wait, when SetTextData
    // has settled it, so a maxed station keeps its full bar.
    if (!isMax && levelFiller) levelFiller->fillAmount = 0;
    co_await engine::Wait(1.5f);
    engine::SetActive(station->bonusPanel, false);
}

engine::Routine UpgradeStations::MoveCamera() {
    CameraMovement* cam = CameraMovement::instance;
    if (!cam) co_return;
    engine::Ref<engine::GameObject> rig(cam->gameObject());
    GasStationManager& registry = *GasStationManager::instance;
    glm::vec3 start = rig->transform.position();
    glm::vec3 target = registry.stations[static_cast<size_t>(camMoveToStation)]->stationCamView;
    // The pause before the flight is as long as the flight itself, and the upgrade panel stays
    // open during it.
    co_await engine::Wait(kCameraFlightSeconds);
    engine::SetActive(station->upgradePanel, false);
    // Closed for good, so the next tap on the station opens it again.
    if (station->upgradeArrow) station->upgradeArrow->isTap = false;
    ApplyUpgradeArrowRule(*station);
    float elapsed = 0;
    while (elapsed < kCameraFlightSeconds) {
        // The camera can be destroyed between frames, so the handle is tested again after each
        // wait.
        if (!rig) co_return;
        float f = std::clamp(elapsed / kCameraFlightSeconds, 0.0f, 1.0f);
        rig->transform.SetPosition(start + (target - start) * f);
        elapsed += engine::Runtime::Current().time.deltaTime;
        co_await engine::NextFrame();
    }
    if (!rig) co_return;
    // The loop ends before its factor reaches 1, so the exact end position is set here.
    rig->transform.SetPosition(target);
    StationManager& revealed = *registry.stations[static_cast<size_t>(camMoveToStation)];
    engine::SetActive(revealed.buyPanel, true);
    if (revealed.lockedGo) {
        if (auto* locked = revealed.lockedGo->GetComponent<TapOnLocked>()) {
            locked->isTap = false;
            // This panel was opened without a tap, so its price and button have not been drawn for
            // the present coins yet.
            locked->UpdateBuyBtn();
        }
    }
    ApplyBuyArrowRule(revealed);
}

void UpgradeStations::RemapRefs(const engine::RefMap& m) {
    maxT.Remap(m);
    earnCoin_T.Remap(m);
    upgradeCoin_T.Remap(m);
    waitTime_T.Remap(m);
    currLev_T.Remap(m);
    levelFiller.Remap(m);
    diamondPos.Remap(m);
    upgradeBtn.Remap(m);
    for (auto& s : stars) s.Remap(m);
    station.Remap(m);
    scaleStation.Remap(m);
    upgradeArrow.Remap(m);
    upgradeFX.Remap(m);
    diamondGO.Remap(m);
}

}  // namespace game
