#pragma once
#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"

namespace game {

// Earnings while the game is away: keeps the play-time clock the income rate comes
// from, offers a share of that income for the time away when the player comes back,
// and schedules the reminders while the player is gone.
class OfflineEarningsCalculations : public engine::Behaviour<OfflineEarningsCalculations> {
public:
    static OfflineEarningsCalculations* instance;

    engine::Ref<engine::GameObject> offlineEarningGo;
    engine::Ref<engine::Button> collectBtn;
    engine::Ref<engine::Image> filler;
    engine::Ref<engine::Text> offlineTimeT;
    engine::Ref<engine::Text> coinsEarnedT;
    bool isFocus = false;        // true while the game is in the background
    int64_t rewardTime = 10800;  // seconds: the most time away that earns
    float time = 0;              // seconds of play in this run, since launch or the last collect
    int64_t totalaSecs = 0;      // the latest check's time away, capped
    engine::RoutineHandle checkRewardCo;  // the launch check; the play clock waits for it
    double perSec = 0;                    // coins per second of play, fixed on the first frame

    // Run statistics for the headless summary; not saved.
    int64_t awaySecondsCounted = 0;  // counted (capped) time away of the checks that offered something
    double offered = 0;              // the amounts offered, each offer once
    double collected = 0;            // the amounts paid by collecting

    static constexpr int64_t kMinAwaySeconds = 30;
    static constexpr double kOfflineSharePercent = 15;

    // "1.05h / 3h": time away against the cap, hours.minutes (or minutes.seconds, or seconds).
    static std::string OfflineTimeText(int64_t awaySeconds, int64_t capSeconds);

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationQuit() override;

    void OnClickCollectOfflineEarning();
    void SendNotificationOnClose();
    void CancelAllNotifications();
    void DisableOfflinePanel();
    engine::Routine CheckForRewardCo();
    engine::Routine ShowCollectBtnCo();

    // An amount is on offer and has not been paid yet.
    bool OfferOpen() const { return offerOpen_; }

    void RemapRefs(const engine::RefMap& m) override;

private:
    void ShowCollectBtn(bool show);

    bool offerOpen_ = false;
    int64_t offerDeparture_ = 0;  // departure ticks the open offer counts from
    double offerAmount_ = 0;
    int64_t offerSeconds_ = 0;
};

}  // namespace game
