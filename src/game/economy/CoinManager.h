#pragma once
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace game {

class CoinFlyer;

// The coin and diamond totals on screen: the one number formatting, the counters with
// their count-up, the refresh after money changes, and the reward-pile flights. Also the
// two diamond boosts: double coins and faster game time, both timed on the wall clock so
// that they run on while the game is closed.
class CoinManager : public engine::Behaviour<CoinManager> {
public:
    static CoinManager* instance;

    engine::Ref<engine::Text> coinT;
    engine::Ref<engine::Text> diamond_T;
    // Payouts are multiplied by this: 2 while the double-coins boost runs, else 1.
    int coinMultiplier = 1;
    engine::Ref<engine::GameObject> x2_Go;
    engine::Ref<engine::RectTransform> x2;  // flies from the button to the badge on purchase
    engine::Ref<engine::Button> doubleBtn;
    engine::Ref<engine::GameObject> timerBG;
    engine::Ref<engine::Text> timerT;
    float timer = 0;  // seconds bought for the running double-coins boost
    engine::Ref<engine::GameObject> tint;
    float time2xTimer = 0;  // seconds bought for the running time-speed boost
    engine::Ref<engine::Text> time2xTimer_T;
    engine::Ref<engine::GameObject> timer2xTimerBG;
    engine::Ref<engine::CanvasGroup> timer2xBtn;
    engine::Ref<engine::GameObject> timeSpeedGO;
    engine::Ref<engine::Animator> timeSpeedAnim;
    engine::Ref<engine::GameObject> multiplierInfo;
    engine::Ref<engine::Text> infoTimerT;
    engine::Ref<engine::Image> filler;
    engine::Ref<engine::Text> currBonusEarnedT;
    double currBonusEarned = 0;
    engine::RoutineHandle coinsCo;
    engine::Ref<engine::AudioSource> pileOfCoins;
    engine::Ref<engine::AudioSource> pileOfDiamonds;
    std::vector<glm::vec2> initialPos;
    std::vector<glm::quat> initialRotation;
    std::vector<glm::vec2> initialDiamondsPos;
    std::vector<glm::quat> initialDiamondsRotation;
    engine::Ref<engine::RectTransform> coinIcon;
    engine::Ref<engine::RectTransform> diamondIcon;
    // Coins a car paid that are still flying up to the counter (see CoinFlyer): already in
    // the bank, not yet on the counter. Only the display waits for them; never saved.
    engine::Ref<CoinFlyer> coinFlyer;
    double coinsInFlight = 0;

    static constexpr float kCountUpSeconds = 0.5f;
    static constexpr double kBoostPrice = 10;
    static constexpr float kBoostSeconds = 180;
    static constexpr float kTimeSpeedScale = 1.7f;

    // What this run bought, for the run summary; not saved.
    int doubleCoinsBought = 0;
    int timeSpeedBought = 0;
    double doubleCoinsGameSeconds = 0;  // game seconds with the multiplier at 2

    static std::string ConvertCoins(double _coins);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void LerpCoins(double _oldCoins);
    engine::Routine LerpCoinsCo(double _oldCoins);
    void UpdateCoinT();
    // A car's payment, made at a point in the world: its coins fly from there to the
    // counter, or (out of view) the counter counts up as for any other change.
    void EarnedAt(const glm::vec3& paidAt, double _oldCoins);
    // A flying share of them reached the counter; `allLanded` when none is left in the air.
    void CoinsLanded(double share, bool allLanded);
    // What the counter shows once every count-up has ended.
    double ShownCoins() const;
    void AddDiamonds(double _diamondToAdd);
    void RemoveDiamond(double _diamondToRemove);
    void CountCoins();
    void CountDiamonds();
    void ResetPos();

    void UpdateMultiplier();
    void OnClickDoubleCoins();
    void OnClickTimeScale();
    void OnClickMultiplier_i(bool open);
    engine::Routine X2FlightCo();
    engine::Routine TimeSpeedBannerCo();

    // Debug operations, for test controls.
    void Time4xCheat();
    void Time1xCheat();
    void AddCheatCoins();
    void AddCheatCoins_1();
    void AddCheatDiamonds();

    void RemapRefs(const engine::RefMap& m) override;

private:
    void ShowCoins();
    void StartCount(double change);
    double countLeft_ = 0;  // of the running count-up, not yet on the counter
    void PileFlight(engine::AudioSource* pile, engine::RectTransform* icon);
    void UpdateDiamondT();
    void DebugKeys();
    void DoubleCoinsStep(int64_t now);
    void TimeSpeedStep(int64_t now);
    static void SetTimeScale(float scale);
    // Whole seconds of the running boosts already used, as last seen: a clock set back
    // before a boost's start re-anchors it with this much gone.
    int64_t doubleCoinsElapsed_ = 0;
    int64_t time2xElapsed_ = 0;
    bool timeSpeedOn_ = false;  // this run's time scale follows the time-speed boost
    glm::vec3 bannerRest_{0.0f};
    // The world stamps of the x2 badge and the double-coins button when the badge was last
    // seen parked on the button: while both stand, it still is.
    uint64_t parkedX2At_ = 0, parkedButtonAt_ = 0;
};

}  // namespace game
