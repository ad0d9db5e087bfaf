/*
 * Runs one task card from progress to payout. Ordinary tasks come through UpdateAndClaimTask,
 * whose routine fills the bar and completes the card once `min` reaches `max`; timer tasks are
 * driven each frame by CoinManager, which lowers `min` and calls UpdateTimer. Both ways mark the
 * card complete and draw its reward at that point, so the player sees the amount before tapping. A
 * claim pays that stored amount, hands the card to EventsManager for its next task, and then
 * saves.
 */
#include "game/events/EventDetails.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Runtime.h"
#include "game/economy/CoinManager.h"
#include "game/events/EventsManager.h"
#include "game/events/StartingProgress.h"
#include "game/offline/IncomeSnapshot.h"
#include "game/state/SaveManager.h"
#include "game/ui/InGameGUI.h"
#include "platform/Services.h"

namespace game {

namespace {

SaveState& State() { return SaveManager::Instance->state; }

// Without a random source the draw is 0, which makes RollReward choose coins.
int Draw(int count) {
    platform::Random* r = platform::Services::Current().random;
    return r ? r->Range(0, count) : 0;
}

std::string Progress(float min, float max) { return CoinManager::ConvertCoins(min) + "/" + CoinManager::ConvertCoins(max); }

// The claim button breathes while it waits, so a finished card catches the eye.
void Breathe(engine::GameObject& button, bool on) {
    auto& tweens = engine::Runtime::Current().tweens;
    // Ends the earlier tween first, so repeated calls do not pile up endless loops on one button.
    // The scale is then set back to 1, because a killed tween can leave it partway.
    tweens.Kill(button);
    button.transform.SetLocalScale(glm::vec3(1.0f));
    if (on) tweens.Scale(button, 1.06f, 0.5f).SetEase(engine::Ease::InOutSine).SetLoops(-1, engine::LoopType::Yoyo);
}

const char* KindSprite(EventType_ kind, EventType_ qualifier) {
    switch (kind) {
        // A car task takes the picture of its qualifier, so CAR with DIESEL shows the diesel icon.
        // Passing NONE on ends the recursion: CAR with CAR falls through to the plain car.
        case EventType_::CAR: return KindSprite(qualifier, EventType_::NONE);
        case EventType_::PETROL:
        case EventType_::UPGRADE_PETROL_L10:
        case EventType_::UPGRADE_PETROL_L20:
        case EventType_::UPGRADE_PETROL_L45: return "icon_petrol";
        case EventType_::DIESEL:
        case EventType_::BUY_DIESEL:
        case EventType_::UPGRADE_DIESEL_L70: return "icon_diesel";
        case EventType_::CAR_WASH:
        case EventType_::BUY_CAR_WASH:
        case EventType_::UPGRADE_CAR_WASH_L90: return "icon_wash";
        case EventType_::TYRE:
        case EventType_::BUY_TYRE:
        case EventType_::UPGRADE_TYRE_L90: return "icon_tyre";
        case EventType_::COIN: return "icon_coins";
        case EventType_::TIMER: return "icon_clock";
        case EventType_::STARS: return "star_yellow";
        case EventType_::UPGRADE_LIST:
        case EventType_::VISIT_UPGRADE_PANEL: return "icon_list";
        default: return "icon_car";
    }
}

}  // namespace

std::string EventDetails::TimerText(float secondsLeft) {
    // Once the countdown has passed zero it stays at 00:00 rather than going negative.
    const float left = std::max(secondsLeft, 0.0f);
    // Minutes are not wrapped at the hour: 125.7 s reads 02:05 and 3700 s reads 61:40.
    const int minutes = static_cast<int>(std::floor(left / 60));
    const int seconds = static_cast<int>(std::floor(std::fmod(left, 60.0f)));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", minutes, seconds);
    return buf;
}

float EventDetails::Share(float progress, float goal) {
    // Written as a negated test so that a NaN goal is caught along with zero and negative ones;
    // all count as done. Otherwise 3 of 4 gives 0.75, and 7 of 5 is held at 1.
    if (!(goal > 0)) return 1;
    const float s = progress / goal;
    return std::isfinite(s) ? std::clamp(s, 0.0f, 1.0f) : 0.0f;
}

void EventDetails::Awake() {
    engine::SetActive(claimGo, false);
}

void EventDetails::SetFill(float amount) {
    if (filler) filler->fillAmount = amount;
}

void EventDetails::UpdateAndClaimTask() {
    // A finished card ignores further progress, so the reward on show is not drawn again.
    if (eventComplted) return;
    if (kindIcon) kindIcon->sprite = KindSprite(eventType_, secondaryType_);
    if (fillerValueT) fillerValueT->text = Progress(min, max);
    StartRoutine(UpdateValuesCo());
}

engine::Routine EventDetails::UpdateValuesCo() {
    // A timer's bar shows the time gone, as its per-frame update does; others the share done.
    auto target = [this] { return eventType_ == EventType_::TIMER ? Share(max - min, max) : Share(min, max); };
    const float start = filler ? filler->fillAmount : 0.0f;
    float t = 0;
    while (t < kFillSeconds) {
        // Blends from where the bar stood: from 0.2 towards 0.6, halfway through the time, it
        // shows 0.4.
        SetFill(start + std::clamp(t / kFillSeconds, 0.0f, 1.0f) * (target() - start));
        t += engine::Runtime::Current().time.deltaTime;
        co_await engine::NextFrame();
    }
    SetFill(target());
    // Tested only after the bar has finished moving, so the claim button does not appear ahead of
    // a full bar.
    if (min >= max) {
        Complete();
    } else if (claimGo) {
        Breathe(*claimGo, false);
        claimGo->SetActive(false);
    }
    WriteRecord();
}

void EventDetails::Complete() {
    // Drops any overshoot, so 12 of 10 is shown and recorded as 10/10.
    min = max;
    eventComplted = true;
    if (fillerValueT) fillerValueT->text = Progress(max, max);
    SetFill(1);
    if (taskBGAnim) taskBGAnim->Play("Task BG Claim");
    if (claimGo) {
        claimGo->SetActive(true);
        Breathe(*claimGo, true);
    }
    RollReward();
}

// Expects `min` to have been lowered already for this frame. With 45 of 60 seconds left the bar
// stands at 0.25.
void EventDetails::UpdateTimer() {
    if (fillerValueT) fillerValueT->text = TimerText(min);
    SetFill(Share(max - min, max));
    if (min > 0) {
        engine::SetActive(claimGo, false);
        return;
    }
    // CoinManager skips completed cards, so this flag makes the current call the last one for this
    // task.
    eventComplted = true;
    if (claimGo) {
        claimGo->SetActive(true);
        Breathe(*claimGo, true);
    }
    RollReward();
}

// Draws the kind of reward and its amount, and keeps both on the card for OnClickClaim to pay
// later. Both icons are hidden first, as the card may still show the one from its previous task.
void EventDetails::RollReward() {
    chooseReward = Draw(2);
    engine::SetActive(coinIcon, false);
    engine::SetActive(diamondIcon, false);
    if (chooseReward == 1) {
        engine::SetActive(diamondIcon, true);
        rewardAmtToGive = 2 + Draw(2);
        if (rewardAmtT) rewardAmtT->text = std::to_string(static_cast<int>(rewardAmtToGive));
        return;
    }
    // Ten seconds of this run's average income, and never less than the floor. Right after
    // a collect or in a new game there is no play time yet: the floor is paid.
    TakeIncomeSnapshot();
    const SaveState& s = State();
    // An income of 6000 over 300 seconds is 20 a second, so 200 coins. The cast makes this a
    // floating-point division, where no play time gives infinity or NaN instead of a crash, and
    // the next line turns either into the floor.
    const double rate = s.lastGameIncome / static_cast<double>(s.playTime) * kIncomeSecondsRewarded;
    rewardAmtToGive = std::isfinite(rate) ? std::max(rate, kLeastCoinReward) : kLeastCoinReward;
    engine::SetActive(coinIcon, true);
    if (rewardAmtT) rewardAmtT->text = CoinManager::ConvertCoins(rewardAmtToGive);
}

void EventDetails::OnClickClaim() {
    // The button hides on the first tap; a second one in flight must not pay again.
    if (!eventComplted || !claimGo || !claimGo->activeSelf()) return;
    InGameGUI::TapFeedback(false);
    CoinManager* cm = CoinManager::instance;
    // The reward flies from the button to its counter.
    const glm::vec3 from = claimGo->transform.position();
    if (cm && cm->pileOfCoins) cm->pileOfCoins->transform().SetPosition(from);
    if (cm && cm->pileOfDiamonds) cm->pileOfDiamonds->transform().SetPosition(from);
    if (taskBGAnim) taskBGAnim->Play("Scale Down Task BG");
    if (State().isSoundOn) InGameGUI::PlayTapClip(false);

    // Takes the task's type now, before ResetData passes the card on to another task.
    EventsManager::Claim paid{engine::Runtime::Current().time.unscaledTime, eventType_, 0, 0};
    if (chooseReward == 1) {
        if (cm) {
            cm->CountDiamonds();
            cm->AddDiamonds(rewardAmtToGive);
        } else {
            // With no manager to update the counters, the reward still reaches the bank.
            State().totalDiamonds += rewardAmtToGive;
        }
        paid.diamonds = rewardAmtToGive;
    } else {
        // Only coins follow the boost: a reward of 200 pays 400 while it runs. Diamonds are paid
        // as drawn.
        const double gain = rewardAmtToGive * (cm ? cm->coinMultiplier : 1);
        const double old = State().totalCoins;
        State().totalCoins += gain;
        State().lastDoubleCoin += gain;
        if (cm) {
            if (cm->currBonusEarnedT) cm->currBonusEarnedT->text = CoinManager::ConvertCoins(State().lastDoubleCoin);
            cm->LerpCoins(old);
            cm->CountCoins();
        }
        paid.coins = gain;
    }
    if (EventsManager* events = EventsManager::instance) events->claims.push_back(paid);
    // Comes before the save, so the state is stored with the card already handed on. Everything
    // that needs the old reward or type has to stay above it.
    ResetData();
    // A reward on screen is kept even if the game is killed before the next car pays.
    SaveManager::Instance->UpdateState();
}

void EventDetails::ResetData() {
    if (claimGo) {
        Breathe(*claimGo, false);
        // Hiding the button is what makes the test at the top of OnClickClaim turn away a further
        // tap.
        claimGo->SetActive(false);
    }
    if (EventsManager* events = EventsManager::instance) events->AssignNext(*this);
}

// Copies the card into its slot of the saved list. A card whose index has no slot, negative or
// past the end, is quietly left out.
void EventDetails::WriteRecord() {
    std::vector<EventInfo>& records = State().currEvent;
    if (index < 0 || static_cast<size_t>(index) >= records.size()) return;
    EventInfo& r = records[static_cast<size_t>(index)];
    r.eventTask = event_T ? event_T->text : std::string();
    r.minNumber = min;
    r.maxNumber = max;
    r.eventType = eventType_;
    r.secondaryType = secondaryType_;
}

// A reference added to the card needs a line here too, or it would not be passed the map.
void EventDetails::RemapRefs(const engine::RefMap& m) {
    event_T.Remap(m);
    fillerValueT.Remap(m);
    filler.Remap(m);
    taskBGAnim.Remap(m);
    claimGo.Remap(m);
    rewardAmtT.Remap(m);
    coinIcon.Remap(m);
    diamondIcon.Remap(m);
    kindIcon.Remap(m);
}

}  // namespace game
