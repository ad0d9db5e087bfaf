#pragma once
#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "game/state/EventInfo.h"

namespace game {

// One task card: its task's text, a progress text and fill, and once the goal is reached a
// claim button with a reward rolled between coins and diamonds. Claiming pays it and hands
// the card the next task of the catalogue.
class EventDetails : public engine::Behaviour<EventDetails> {
public:
    int index = 0;  // position in EventsManager::eventDetails
    bool eventComplted = false;
    EventType_ eventType_ = EventType_::NONE;
    EventType_ secondaryType_ = EventType_::NONE;
    engine::Ref<engine::Text> event_T;
    engine::Ref<engine::Text> fillerValueT;
    engine::Ref<engine::Image> filler;
    float min = 0;  // progress; for a timer, the seconds still to run
    float max = 0;  // goal
    engine::Ref<engine::Animator> taskBGAnim;
    engine::Ref<engine::GameObject> claimGo;
    engine::Ref<engine::Text> rewardAmtT;
    engine::Ref<engine::GameObject> coinIcon;
    engine::Ref<engine::GameObject> diamondIcon;
    engine::Ref<engine::Image> kindIcon;  // a picture of what the task is about
    double rewardAmtToGive = 0;
    int chooseReward = 0;  // 0 coins, 1 diamonds

    static constexpr float kFillSeconds = 0.3f;
    static constexpr double kLeastCoinReward = 50;
    static constexpr double kIncomeSecondsRewarded = 10;

    // Shows the progress and completes the task once the goal is reached.
    void UpdateAndClaimTask();
    // The same for a timer task, every frame, after its countdown step.
    void UpdateTimer();
    engine::Routine UpdateValuesCo();
    void OnClickClaim();
    // Hands the card the next catalogue entry after a claim, or hides it when none is left.
    void ResetData();

    // "01:05": whole minutes and seconds of a countdown; a finished one shows 00:00.
    static std::string TimerText(float secondsLeft);
    // The share of the goal reached, 0 to 1; a goal of 0 or less counts as reached.
    static float Share(float progress, float goal);

    void Awake() override;
    void RemapRefs(const engine::RefMap& m) override;

private:
    void Complete();
    void RollReward();
    void WriteRecord();
    void SetFill(float amount);
};

}  // namespace game
