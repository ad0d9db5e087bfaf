#include "game/offline/OfflineEarningsCalculations.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Runtime.h"
#include "game/economy/CoinManager.h"
#include "game/offline/IncomeSnapshot.h"
#include "game/state/SaveManager.h"
#include "game/ui/InGameGUI.h"
#include "platform/Services.h"
#include "platform/WallClock.h"

namespace game {

OfflineEarningsCalculations* OfflineEarningsCalculations::instance = nullptr;

namespace {

SaveState& State() { return SaveManager::Instance->state; }

int64_t NowTicks() {
    const platform::WallClock* clock = platform::Services::Current().clock;
    return clock ? clock->NowTicks() : 0;
}

platform::Notification Reminder(const char* title, const char* text, int badge) {
    platform::Notification n;
    n.title = title;
    n.text = text;
    n.badge = badge;
    return n;
}

}  // namespace

std::string OfflineEarningsCalculations::OfflineTimeText(int64_t awaySeconds, int64_t capSeconds) {
    // The components of a time span: hours within the day, minutes, seconds.
    const long long h = static_cast<long long>(awaySeconds / 3600 % 24);
    const long long m = static_cast<long long>(awaySeconds / 60 % 60);
    const long long s = static_cast<long long>(awaySeconds % 60);
    const long long cap = static_cast<long long>(capSeconds / 3600 % 24);
    char buf[64];
    if (h >= 1 && awaySeconds < capSeconds) {
        std::snprintf(buf, sizeof buf, "%lld.%02lldh / %lldh", h, m, cap);
    } else if (h >= 1) {
        std::snprintf(buf, sizeof buf, "%lldh / %lldh", h, cap);
    } else if (m >= 1) {
        std::snprintf(buf, sizeof buf, "%lld.%02lldm / %lldh", m, s, cap);
    } else {
        std::snprintf(buf, sizeof buf, "%02llds / %lldh", s, cap);
    }
    return buf;
}

void OfflineEarningsCalculations::Awake() {
    instance = this;
    engine::SetActive(offlineEarningGo, false);
}

void OfflineEarningsCalculations::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void OfflineEarningsCalculations::OnEnable() {
    if (SaveManager::Instance && !State().stationsUnlocked.empty()) checkRewardCo = StartRoutine(CheckForRewardCo());
}

void OfflineEarningsCalculations::Start() {
    if (!SaveManager::Instance) return;
    // The previous run's play time: this run's clock has not written over it yet.
    const SaveState& s = State();
    if (s.playTime > 0) perSec = s.lastGameIncome / static_cast<double>(s.playTime);
    // A damaged record must not turn into a debt or an endless payout.
    if (!std::isfinite(perSec) || perSec < 0) perSec = 0;
    if (!s.stationsUnlocked.empty() && !checkRewardCo) checkRewardCo = StartRoutine(CheckForRewardCo());
}

void OfflineEarningsCalculations::Update() {
    if (isFocus || checkRewardCo || !SaveManager::Instance) return;
    time += engine::Runtime::Current().time.deltaTime;  // game time: the speed boost counts faster
    State().playTime = time;
}

void OfflineEarningsCalculations::ShowCollectBtn(bool show) {
    engine::Button* b = collectBtn.get();
    if (!b) return;
    b->gameObject().SetActive(show);
    b->interactable = show;
}

engine::Routine OfflineEarningsCalculations::CheckForRewardCo() {
    co_await engine::Wait(1.0f);
    ShowCollectBtn(false);
    if (!SaveManager::Instance) {
        checkRewardCo = {};
        co_return;
    }

    const int64_t departure = State().offlineRewardCurrTime;
    // No departure known (a new game, or a collect since the last one): counting from
    // tick 0 would pay the whole cap again for no time away at all.
    totalaSecs = departure == 0 ? 0 : NowTicks() / platform::kTicksPerSecond - departure / platform::kTicksPerSecond;
    // Less than the minimum, or a clock that went back while away: nothing new. An offer
    // still open keeps its button, or its panel could never be closed.
    if (totalaSecs < kMinAwaySeconds) {
        totalaSecs = std::max<int64_t>(totalaSecs, 0);
        if (offerOpen_) ShowCollectBtn(true);
        checkRewardCo = {};
        co_return;
    }
    if (totalaSecs > rewardTime) totalaSecs = rewardTime;

    double amount = perSec * static_cast<double>(totalaSecs) * kOfflineSharePercent / 100;
    if (!std::isfinite(amount) || amount < 0) amount = 0;
    State().offlineEarned = amount;

    if (offlineTimeT) offlineTimeT->text = OfflineTimeText(totalaSecs, rewardTime);
    if (filler) {
        filler->fillAmount =
            rewardTime > 0 ? static_cast<float>(totalaSecs) / static_cast<float>(rewardTime) : 1.0f;
    }
    if (coinsEarnedT) coinsEarnedT->text = CoinManager::ConvertCoins(amount);

    if (amount > 0) {
        // Checks overlap (launch and return): the same departure is the same offer, shown
        // again with its amount brought up to date, and still paid once.
        if (offerOpen_ && offerDeparture_ == departure) {
            offered -= offerAmount_;
            awaySecondsCounted -= offerSeconds_;
        }
        offered += amount;
        awaySecondsCounted += totalaSecs;
        offerOpen_ = true;
        offerDeparture_ = departure;
        offerAmount_ = amount;
        offerSeconds_ = totalaSecs;
        engine::SetActive(offlineEarningGo, true);
        StartRoutine(ShowCollectBtnCo());
    } else {
        // The amount in the record is now 0: an older offer is gone with it.
        if (offerOpen_) engine::SetActive(offlineEarningGo, false);
        offerOpen_ = false;
        checkRewardCo = {};
    }
}

engine::Routine OfflineEarningsCalculations::ShowCollectBtnCo() {
    co_await engine::Wait(1.0f);
    // Only while the offer stands: a collect in the meantime has paid it.
    if (offerOpen_) ShowCollectBtn(true);
    checkRewardCo = {};
}

void OfflineEarningsCalculations::OnClickCollectOfflineEarning() {
    // One offer, one payment: a second tap before the panel hides pays nothing.
    if (!offerOpen_ || !SaveManager::Instance) return;
    offerOpen_ = false;
    if (engine::Button* b = collectBtn.get()) b->interactable = false;
    InGameGUI::TapFeedback();

    const double amount = State().offlineEarned;
    const double old = State().totalCoins;
    State().totalCoins += amount;
    collected += amount;
    if (CoinManager* cm = CoinManager::instance) {
        cm->LerpCoins(old);
        if (engine::AudioSource* pile = cm->pileOfCoins.get()) {
            if (coinsEarnedT) pile->transform().SetPosition(coinsEarnedT->transform().position());
        }
        cm->CountCoins();
    }
    Invoke([this] { DisableOfflinePanel(); }, 0.5f);

    State().playTime = 0;
    State().offlineRewardCurrTime = 0;
    SaveManager::Instance->UpdateState();
    time = 0;
}

void OfflineEarningsCalculations::DisableOfflinePanel() {
    // A new offer that came in meanwhile stays up.
    if (offerOpen_) return;
    engine::SetActive(offlineEarningGo, false);
}

void OfflineEarningsCalculations::OnApplicationFocus(bool hasFocus) {
    isFocus = !hasFocus;
    if (!SaveManager::Instance) return;
    if (!hasFocus) {
        State().offlineRewardCurrTime = NowTicks();
        TakeIncomeSnapshot();
        SaveManager::Instance->UpdateState();
        SendNotificationOnClose();
        return;
    }
    StartRoutine(CheckForRewardCo());
    CancelAllNotifications();
}

void OfflineEarningsCalculations::OnApplicationQuit() {
    if (SaveManager::Instance) SaveManager::Instance->UpdateState();
}

void OfflineEarningsCalculations::SendNotificationOnClose() {
    const platform::Notification claim =
        Reminder("Claim your $$$",
                 "Your Gas Station has been earning while you were away! Claim your earnings and keep building! 🚗", 1);
    const platform::Notification full =
        Reminder("Bank is FULL! 💸",
                 "Claim your Gas money to continue earning while idle. You are losing $$$ if you don't claim.", 2);
    const platform::Notification pump =
        Reminder("🚗 Pump up!", "The Gas Station ⛽ is waiting for you. Collect your earnings and keep rolling... 🤑", 1);
    if (platform::Log* log = platform::Services::Current().log) log->Write("SendNotificationOnClose called on close");
    platform::Notifications* n = platform::Services::Current().notifications;
    if (!n) return;
    // Fixed reminders: the 3 hours do not follow the cap.
    n->ScheduleAfter(claim, 3600);
    n->ScheduleAfter(full, 3 * 3600);
    n->ScheduleAt(pump, NowTicks() + platform::kTicksPerDay, platform::kTicksPerDay);
}

void OfflineEarningsCalculations::CancelAllNotifications() {
    platform::Notifications* n = platform::Services::Current().notifications;
    if (!n) return;
    n->CancelAllScheduled();
    n->CancelAllDelivered();
    n->SetBadge(0);
}

void OfflineEarningsCalculations::RemapRefs(const engine::RefMap& m) {
    offlineEarningGo.Remap(m);
    collectBtn.Remap(m);
    filler.Remap(m);
    offlineTimeT.Remap(m);
    coinsEarnedT.Remap(m);
}

}  // namespace game
