/*
 * Keeps the coin and diamond counters in step with the totals in the save state, and runs the two
 * boosts bought with diamonds. Money moves in the bank first; the counter then shows the bank less
 * what is still flying and less what a count-up has yet to add. When a count-up ends, one wide
 * refresh updates stations, lists and buy buttons. A purchase writes a boost's start, end and
 * length into the save state, and the per-frame steps read them back, so a reloaded boost resumes
 * by the same path as a fresh one.
 */
#include "game/economy/CoinManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "engine/GameObject.h"
#include "engine/NumberFormat.h"
#include "engine/Runtime.h"
#include "game/economy/CoinFlyer.h"
#include "game/events/EventsManager.h"
#include "game/state/SaveManager.h"
#include "game/stations/GasStationManager.h"
#include "game/stations/StationManager.h"
#include "game/stations/TapOnLocked.h"
#include "game/stations/UpgradeList.h"
#include "game/stations/UpgradeStations.h"
#include "game/ui/BuyingManager.h"
#include "game/ui/DisableAllPanels.h"
#include "game/ui/InGameGUI.h"
#include "platform/Services.h"
#include "platform/WallClock.h"

namespace game {

CoinManager* CoinManager::instance = nullptr;

namespace {

// Fetched anew at each use, because a save can replace the state object and leave an older
// reference dangling.
SaveState& State() { return SaveManager::Instance->state; }

struct Step {
    double atLeast;
    float divisor;
    const char* suffix;
};

// Largest first, since ConvertCoins stops at the first step that fits. The K step starts at 1e4
// but divides by 1e3, so 9999 is still written in full while 12345 becomes 12.34K.
constexpr Step kSteps[] = {
    {1e15, 1e15f, "aa"}, {1e12, 1e12f, "T"}, {1e9, 1e9f, "B"}, {1e6, 1e6f, "M"}, {1e4, 1e3f, "K"},
};

// Records where each child of a pile rests, in child order. It has to run before the first flight,
// because RestorePile puts back exactly what was seen here. The lists are emptied even without a
// pile, so no old layout lingers.
void CapturePile(const engine::AudioSource* pile, std::vector<glm::vec2>& pos, std::vector<glm::quat>& rot) {
    pos.clear();
    rot.clear();
    if (!pile) return;
    for (engine::Transform* child : pile->transform().children()) {
        auto* rect = child->gameObject().GetComponent<engine::RectTransform>();
        pos.push_back(rect ? rect->anchoredPosition() : glm::vec2(child->localPosition()));
        rot.push_back(child->localRotation());
    }
}

// Matches children to stored entries by index and stops at the shortest list, so a child added
// after the capture is left alone. The position goes back only on a child with a RectTransform;
// the others get just their rotation.
void RestorePile(const engine::AudioSource* pile, const std::vector<glm::vec2>& pos, const std::vector<glm::quat>& rot) {
    if (!pile) return;
    const auto& children = pile->transform().children();
    for (size_t i = 0; i < children.size() && i < pos.size() && i < rot.size(); ++i) {
        engine::GameObject& pic = children[i]->gameObject();
        if (auto* rect = pic.GetComponent<engine::RectTransform>()) rect->SetAnchoredPosition(pos[i]);
        pic.transform.SetLocalRotation(rot[i]);
    }
}

int64_t NowTicks() {
    platform::WallClock* clock = platform::Services::Current().clock;
    return clock ? clock->NowTicks() : 0;
}

// A boost's length in ticks, worked out the way it is stored at purchase.
int64_t TotalTicks(float seconds) { return static_cast<int64_t>(seconds * 1e7f); }

// Each purchase adds its length to the boost as it began, not to the moment of buying.
void StoreBoostTicks(int64_t& start, int64_t& total, int64_t& end, float boughtSeconds) {
    // A start of zero means no boost is running, as the step methods clear it when one ends. With
    // a boost running the start stays: 180 s bought, then 180 s more after 60 s, gives an end 360
    // s after the first start, so 300 s are left.
    if (start <= 0) start = NowTicks();
    total = TotalTicks(boughtSeconds);
    end = start + total;
}

// Seconds left of a boost bought for `total` seconds from `start` to `end`, or nothing once
// it is over. The wall clock is the player's to change: set back before the start, the
// boost is moved to keep what it had left (`lastElapsed`, whole seconds used as last
// seen), so no clock change ever gives more than was bought.
std::optional<float> BoostLeft(int64_t& start, int64_t& end, float total, int64_t now, int64_t& lastElapsed) {
    if (now >= end || total <= 0) return std::nullopt;
    const int64_t totalTicks = TotalTicks(total);
    // With 50 of 180 seconds used, a clock set back before the start puts the new start 50 s
    // before now and the end 130 s after it. Both are references into the save state, so the moved
    // times stay for the following frames.
    if (start <= 0 || now < start) {
        start = now - lastElapsed * platform::kTicksPerSecond;
        end = start + totalTicks;
    }
    // The end can never lie further off than the bought length allows, whatever end was stored.
    end = std::min(end, start + totalTicks);
    if (now >= end) return std::nullopt;
    // Each side is cut to whole seconds before subtracting, so the countdown changes when the
    // clock's own second does. Start at 10.9 s and now at 11.1 s count as one second gone.
    const int64_t elapsed = now / platform::kTicksPerSecond - start / platform::kTicksPerSecond;
    lastElapsed = std::max<int64_t>(elapsed, 0);
    return std::clamp(total - static_cast<float>(elapsed), 0.0f, total);
}

// Minutes within the hour and seconds, "02:59".
std::string Countdown(float seconds) {
    // Rounds to milliseconds before dropping the fraction, so a float a hair under a whole second,
    // such as 178.9999, still shows as 179 and not 178.
    const long long whole = std::llround(static_cast<double>(seconds) * 1000.0) / 1000;
    char text[16];
    std::snprintf(text, sizeof text, "%02lld:%02lld", (whole / 60) % 60, whole % 60);
    return text;
}

using engine::SetText;

}  // namespace

std::string CoinManager::ConvertCoins(double _coins) {
    // Tests on the double, arithmetic in single precision: amounts are cut to two
    // decimals, never rounded up.
    for (const Step& s : kSteps) {
        if (_coins >= s.atLeast) {
            float v = static_cast<float>(_coins);
            v = v / s.divisor;
            v = v * 100.0f;
            v = std::floor(v);
            v = v / 100.0f;
            return engine::FormatGeneral(v) + s.suffix;
        }
    }
    // Small and negative amounts: nearest whole number, halves to even.
    float v = std::nearbyint(static_cast<float>(_coins));
    return engine::FormatGeneral(v);
}

void CoinManager::Awake() { instance = this; }

void CoinManager::OnDestroy() {
    // Clears the pointer only if it is still this object's, so a newer manager that has already
    // registered in Awake is not lost.
    if (instance == this) instance = nullptr;
}

// Puts the display into its idle state. A boost that is still running from the save is not handled
// here: the first Update finds it and switches its parts on again.
void CoinManager::Start() {
    if (coinT) coinT->text = ConvertCoins(State().totalCoins);
    UpdateDiamondT();
    CapturePile(pileOfCoins.get(), initialPos, initialRotation);
    CapturePile(pileOfDiamonds.get(), initialDiamondsPos, initialDiamondsRotation);
    engine::SetActive(x2_Go, false);
    if (x2) x2->gameObject().SetActive(false);
    engine::SetActive(timerBG, false);
    engine::SetActive(multiplierInfo, false);
    engine::SetActive(timeSpeedGO, false);
    // Taken before any banner has slid, since TimeSpeedBannerCo uses it as both the end of its
    // slide and the base of its starting point.
    if (timeSpeedGO) bannerRest_ = timeSpeedGO->transform.localPosition();
    UpdateMultiplier();
}

void CoinManager::Update() {
    DebugKeys();
    // Timed tasks run on game time: the speed-up makes them end sooner.
    if (EventsManager* events = EventsManager::instance) {
        for (const auto& ref : events->eventDetails) {
            EventDetails* card = ref.get();
            // A finished card is passed over, so its reward is not drawn again every frame while
            // it waits to be claimed.
            if (!card || card->eventType_ != EventType_::TIMER || card->eventComplted) continue;
            // For a timer card `min` holds the seconds left, not progress. At a time scale of 1.7
            // a 60 second task ends after about 35 real seconds.
            card->min -= engine::Runtime::Current().time.deltaTime;
            card->UpdateTimer();
        }
    }
    // A boost bought for no time is over whatever the clock says: with neither running the
    // clock (a local-time conversion on the desktop) is not read.
    const SaveState& s = State();
    // One reading serves both steps, so the two boosts are judged at the same moment.
    const int64_t now = s.timer <= 0 && s.time2xTimer <= 0 ? 0 : NowTicks();
    DoubleCoinsStep(now);
    TimeSpeedStep(now);
    // Comes after DoubleCoinsStep, which settles the multiplier for this frame.
    if (coinMultiplier == 2) doubleCoinsGameSeconds += engine::Runtime::Current().time.deltaTime;
}

void CoinManager::DebugKeys() {
    const engine::Input& input = engine::Runtime::Current().input;
    if (input.GetKey(engine::Key::F)) SetTimeScale(2.0f);
    if (input.GetKey(engine::Key::C)) {
        const double old = State().totalCoins;
        State().totalCoins += 1e10;
        LerpCoins(old);
    }
    if (input.GetKey(engine::Key::D)) AddDiamonds(5);
}

// Decides anew each frame whether coins are doubled, from the saved record alone. While the boost
// runs it refreshes the countdowns; otherwise it clears the record and the display, which also
// makes the next purchase start from zero.
void CoinManager::DoubleCoinsStep(int64_t now) {
    SaveState& s = State();
    std::optional<float> left = BoostLeft(s.doubleCoinsStartTicks, s.doubleCoinsEndTicks, s.timer, now, doubleCoinsElapsed_);
    if (left) {
        coinMultiplier = 2;
        engine::SetActive(x2_Go, true);
        engine::SetActive(timerBG, true);
        // Copied back from the save so that a purchase after a reload adds to the seconds already
        // bought rather than to zero.
        timer = s.timer;
        const std::string text = Countdown(*left);
        SetText(timerT, text);
        SetText(infoTimerT, text);
        // The share used up: with 180 s bought and 135 s left the fill is 0.25. The divisor is
        // above zero, since BoostLeft gives nothing for a length of zero or less.
        if (filler) filler->fillAmount = (timer - *left) / timer;
        // The open info panel follows the coins as they come in.
        if (multiplierInfo && multiplierInfo->activeSelf()) SetText(currBonusEarnedT, ConvertCoins(s.lastDoubleCoin));
        return;
    }
    coinMultiplier = 1;
    engine::SetActive(x2_Go, false);
    if (x2) x2->gameObject().SetActive(false);
    engine::SetActive(timerBG, false);
    s.doubleCoinsStartTicks = 0;
    s.doubleCoinsEndTicks = 0;
    currBonusEarned = 0;
    timer = 0;
    // With both boost lengths at zero, Update skips reading the clock from the next frame on.
    s.timer = 0;
    // Task rewards are added to this sum whether or not coins are doubled, so clearing it on each
    // idle frame keeps them out of the next boost's bonus.
    s.lastDoubleCoin = 0;
    // Left over, this would be charged to the next boost if the clock were set back before its
    // start.
    doubleCoinsElapsed_ = 0;
    // Parked once: moving it every idle frame would dirty its hierarchy for nothing.
    if (x2 && doubleBtn) {
        engine::Transform &badge = x2->transform(), &button = doubleBtn->transform();
        if (badge.worldStamp() != parkedX2At_ || button.worldStamp() != parkedButtonAt_) {
            const glm::vec3 park = button.position();
            if (badge.position() != park) badge.SetPosition(park);
            // Read after the move, so that the badge's own parking does not look like a change on
            // the next frame.
            parkedX2At_ = badge.worldStamp();
            parkedButtonAt_ = button.worldStamp();
        }
    }
}

void CoinManager::TimeSpeedStep(int64_t now) {
    SaveState& s = State();
    std::optional<float> left = BoostLeft(s.time2xStartTicks, s.time2xEndTicks, s.time2xTimer, now, time2xElapsed_);
    if (left) {
        time2xTimer = s.time2xTimer;
        // A purchase sets this flag itself, so the block runs only for a boost found in the save.
        // That one has no banner to wait for and shows its timer at once.
        if (!timeSpeedOn_) {
            // Bought in an earlier session and still running.
            timeSpeedOn_ = true;
            SetTimeScale(kTimeSpeedScale);
            engine::SetActive(timer2xTimerBG, true);
        }
        SetText(time2xTimer_T, Countdown(*left));
        return;
    }
    // Resets the speed only at the moment the boost ends. Doing it on every idle frame would undo
    // a scale set by the test controls.
    if (timeSpeedOn_) SetTimeScale(1.0f);
    timeSpeedOn_ = false;
    engine::SetActive(timer2xTimerBG, false);
    // Cleared so that the next purchase starts afresh from its own moment.
    s.time2xStartTicks = 0;
    s.time2xEndTicks = 0;
    s.time2xTotalTicks = 0;
    s.time2xTimer = 0;
    time2xTimer = 0;
    time2xElapsed_ = 0;
}

void CoinManager::SetTimeScale(float scale) { engine::Runtime::Current().time.timeScale = scale; }

// Must run after every change to the diamond total: the click handlers take the price without
// testing the balance, so these flags are where affordability is decided. Exactly 10 diamonds is
// enough; 9 shows the tint and disables both controls.
void CoinManager::UpdateMultiplier() {
    const bool affordable = State().totalDiamonds >= kBoostPrice;
    engine::SetActive(tint, !affordable);
    if (doubleBtn) doubleBtn->interactable = affordable;
    if (timer2xBtn) timer2xBtn->interactable = affordable;
}

// Buying while the boost runs lengthens it: `timer` holds the seconds bought so far, or zero when
// idle, so 180 becomes 360. It must grow before StoreBoostTicks, which works out the end from the
// whole length.
void CoinManager::OnClickDoubleCoins() {
    InGameGUI::TapFeedback();
    // Set at once, so a payout made before the next Update is already doubled.
    coinMultiplier = 2;
    RemoveDiamond(kBoostPrice);
    timer += kBoostSeconds;
    StartRoutine(X2FlightCo());
    engine::SetActive(timerBG, true);
    if (doubleBtn) {
        if (auto* anim = doubleBtn->gameObject().GetComponent<engine::Animator>()) anim->Play("Task BG Claim");
    }
    SaveState& s = State();
    StoreBoostTicks(s.doubleCoinsStartTicks, s.doubleCoinsTotalTicks, s.doubleCoinsEndTicks, timer);
    s.timer = timer;
    ++doubleCoinsBought;
}

engine::Routine CoinManager::X2FlightCo() {
    if (!x2) co_return;
    x2->gameObject().SetActive(true);
    co_await engine::Wait(0.5f);
    // Tested again because either object may have gone during the wait. The callback likewise
    // holds a reference and looks the object up when the flight ends.
    if (x2 && x2_Go) {
        engine::Ref<engine::GameObject> flyer(x2->gameObject());
        engine::Runtime::Current()
            .tweens.Move(x2->gameObject(), x2_Go->transform.position(), 1.0f)
            .OnComplete([flyer] {
                if (engine::GameObject* g = flyer.get()) g->SetActive(false);
            });
    }
    // As long as the flight, so the last step comes when the badge arrives.
    co_await engine::Wait(1.0f);
    engine::SetActive(x2_Go, true);
}

void CoinManager::OnClickTimeScale() {
    InGameGUI::TapFeedback();
    SetTimeScale(kTimeSpeedScale);
    // Set here so that TimeSpeedStep does not take this for a resumed boost and show the timer
    // ahead of the banner.
    timeSpeedOn_ = true;
    RemoveDiamond(kBoostPrice);
    StartRoutine(TimeSpeedBannerCo());
    time2xTimer += kBoostSeconds;
    SaveState& s = State();
    StoreBoostTicks(s.time2xStartTicks, s.time2xTotalTicks, s.time2xEndTicks, time2xTimer);
    s.time2xTimer = time2xTimer;
    ++timeSpeedBought;
}

engine::Routine CoinManager::TimeSpeedBannerCo() {
    if (timeSpeedGO) {
        timeSpeedGO->SetActive(true);
        // Slides in from off the left edge.
        timeSpeedGO->transform.SetLocalPosition(bannerRest_ - glm::vec3(1200.0f, 0.0f, 0.0f));
        engine::Runtime::Current().tweens.MoveLocal(*timeSpeedGO, bannerRest_, 0.4f).SetEase(engine::Ease::OutBack);
    }
    if (timeSpeedAnim) timeSpeedAnim->Play("Text Slide from left");
    co_await engine::Wait(1.0f);
    engine::SetActive(timer2xTimerBG, true);
    co_await engine::Wait(1.0f);
    engine::SetActive(timeSpeedGO, false);
}

void CoinManager::OnClickMultiplier_i(bool open) {
    InGameGUI::TapFeedback();
    // Filled in before the panel opens, since DoubleCoinsStep refreshes this text only while a
    // boost runs and the panel is already showing.
    SetText(currBonusEarnedT, ConvertCoins(State().lastDoubleCoin));
    engine::SetActive(multiplierInfo, open);
}

void CoinManager::Time4xCheat() { SetTimeScale(4.0f); }

void CoinManager::Time1xCheat() { SetTimeScale(1.0f); }

void CoinManager::AddCheatCoins() {
    const double old = State().totalCoins;
    State().totalCoins += 500;
    LerpCoins(old);
}

void CoinManager::AddCheatCoins_1() {
    const double old = State().totalCoins;
    State().totalCoins += 1000000;
    LerpCoins(old);
}

void CoinManager::AddCheatDiamonds() {
    State().totalDiamonds += 1000000;
    UpdateDiamondT();
    UpdateMultiplier();
}

// Call it after the total has changed, with the total from before. Going from 1000 to 1500 gives a
// change of 500; spending gives a negative change and the counter runs down.
void CoinManager::LerpCoins(double _oldCoins) { StartCount(State().totalCoins - _oldCoins); }

void CoinManager::StartCount(double change) {
    if (coinsCo) {
        // The interrupted count-up's refresh runs now, so none is lost.
        StopRoutine(coinsCo);
        countLeft_ = 0;
        UpdateCoinT();
        coinsCo = {};
    }
    // Handing on the change, turned back into an old total here, keeps the counted amount right
    // even if the refresh above has moved the bank.
    coinsCo = StartRoutine(LerpCoinsCo(State().totalCoins - change));
}

engine::Routine CoinManager::LerpCoinsCo(double _oldCoins) {
    // Counts the change in over half a second, from below what the counter is heading
    // for; coins landing meanwhile still tick it up.
    const double change = State().totalCoins - _oldCoins;
    float t = 0.0f;
    while (t < kCountUpSeconds) {
        float f = std::clamp(t / kCountUpSeconds, 0.0f, 1.0f);
        // For a change of 500, a quarter second in leaves 250 to add, so a bank of 1500 shows as
        // 1250. The bank is read afresh on each draw, so other changes show through.
        countLeft_ = change * (1.0 - f);
        ShowCoins();
        t += engine::Runtime::Current().time.deltaTime;
        co_await engine::NextFrame();
    }
    countLeft_ = 0;
    // The costly refresh runs once per count-up; the frames before it only redraw the number.
    UpdateCoinT();
}

double CoinManager::ShownCoins() const { return State().totalCoins - coinsInFlight; }

void CoinManager::ShowCoins() {
    if (coinT) coinT->text = ConvertCoins(ShownCoins() - countLeft_);
}

// The bank already holds the payment. If the flyer takes it, 50 coins paid into 1000 leave the
// counter at 1000 until they land; if there is no flyer or it declines, the counter counts up
// instead.
void CoinManager::EarnedAt(const glm::vec3& paidAt, double _oldCoins) {
    const double earned = State().totalCoins - _oldCoins;
    CoinFlyer* flyer = coinFlyer.get();
    if (!flyer || !flyer->Launch(paidAt, earned)) {
        LerpCoins(_oldCoins);
        return;
    }
    coinsInFlight += earned;
    // Nothing of its own to count: the flight carries the change. It still refreshes what
    // the new total affords when it ends, as any count-up does.
    StartCount(0);
}

void CoinManager::CoinsLanded(double share, bool allLanded) {
    // The last landing sets zero outright, as three shares of 33.33 from 100 would leave 0.01
    // behind forever. The lower bound keeps the counter from showing more than the bank.
    coinsInFlight = allLanded ? 0.0 : std::max(0.0, coinsInFlight - share);
    ShowCoins();
}

// Brings everything that depends on the coin total up to date, so it is kept for the end of a
// count-up rather than run per frame.
void CoinManager::UpdateCoinT() {
    if (coinT) coinT->text = ConvertCoins(ShownCoins());
    if (GasStationManager* registry = GasStationManager::instance) {
        for (size_t i = 0; i < registry->stations.size(); ++i) {
            StationManager* s = registry->stations[i].get();
            if (!s) continue;
            // May complete a star step and save, which replaces the record: nothing of it
            // is held across this call.
            if (s->upgradeStation) s->upgradeStation->SetTextData();
            if (s->buyPanel && s->lockedGo) {
                if (auto* locked = s->lockedGo->GetComponent<TapOnLocked>()) {
                    locked->UpdateBuyBtn();
                    locked->isTap = false;
                }
                ApplyBuyArrowRule(*s);
            }
            ApplyUpgradeArrowRule(*s);
        }
    }
    InGameGUI* hud = InGameGUI::instance;
    if (!hud) return;
    hud->CheckAllListButtons();
    hud->RefreshVanityButtons();
    for (const auto& ref : hud->upgradeList) {
        const UpgradeList* e = ref.get();
        if (!e || !e->IsOpen()) continue;
        // The first open entry that can be paid for lights the dot and ends the search, so a
        // dearer one after it cannot switch it off. With no open entry the dot stays as it was.
        if (e->upgradeAmt <= State().totalCoins) {
            engine::SetActive(hud->redDot, true);
            break;
        }
        engine::SetActive(hud->redDot, false);
    }
    if (BuyingManager::instance) BuyingManager::instance->UpdateAllBuyBtns();
}

void CoinManager::UpdateDiamondT() {
    if (diamond_T) diamond_T->text = ConvertCoins(State().totalDiamonds);
}

// The total changes before the refreshes, because each of them reads it back. Diamonds have no
// count-up; the counter jumps straight to the new amount.
void CoinManager::AddDiamonds(double _diamondToAdd) {
    State().totalDiamonds += _diamondToAdd;
    UpdateDiamondT();
    UpdateMultiplier();
    if (InGameGUI* hud = InGameGUI::instance) hud->RefreshVanityButtons();
    if (BuyingManager::instance) BuyingManager::instance->UpdateAllBuyBtns();
}

void CoinManager::RemoveDiamond(double _diamondToRemove) {
    State().totalDiamonds -= _diamondToRemove;
    UpdateDiamondT();
    UpdateMultiplier();
    if (InGameGUI* hud = InGameGUI::instance) hud->RefreshVanityButtons();
    if (BuyingManager::instance) BuyingManager::instance->UpdateAllBuyBtns();
}

void CoinManager::CountCoins() { PileFlight(pileOfCoins.get(), coinIcon.get()); }

void CoinManager::CountDiamonds() { PileFlight(pileOfDiamonds.get(), diamondIcon.get()); }

// Sends a pile's children to the counter one after another, 0.1 s apart. The third has a delay of
// 0.2: it grows at 0.2 s, leaves at 0.7 s, arrives at 1.5 s and shrinks from 1.7 s to 2.0 s.
void CoinManager::PileFlight(engine::AudioSource* pile, engine::RectTransform* icon) {
    if (!pile) return;
    pile->gameObject().SetActive(true);
    if (State().isSoundOn) pile->Play();
    auto& tweens = engine::Runtime::Current().tweens;
    // Without an icon the pieces gather at the pile's own position.
    glm::vec3 destination = icon ? icon->transform().position() : pile->transform().position();
    float d = 0.0f;
    for (engine::Transform* child : pile->transform().children()) {
        engine::GameObject& pic = child->gameObject();
        tweens.Scale(pic, 1.0f, 0.3f).SetDelay(d).SetEase(engine::Ease::OutBack);
        tweens.Move(pic, destination, 0.8f).SetDelay(d + 0.5f).SetEase(engine::Ease::InBack);
        tweens.Scale(pic, 0.0f, 0.3f).SetDelay(d + 1.5f).SetEase(engine::Ease::OutBack);
        if (icon) {
            engine::Ref<engine::GameObject> iconObject(icon->gameObject());
            tweens.Scale(icon->gameObject(), 1.1f, 0.5f)
                .SetDelay(1.2f)
                .SetLoops(2, engine::LoopType::Yoyo)
                .SetEase(engine::Ease::InOutSine)
                .OnComplete([iconObject] {
                    if (auto* g = iconObject.get()) g->transform.SetLocalScale(glm::vec3(1.0f));
                });
        }
        d += 0.1f;
    }
    // Tweens take their start values when their delays end; this only lays the pile out.
    ResetPos();
}

// Restores both piles, whichever one is about to fly. The stored positions are relative to the
// pile, so they still hold after a claim has moved it to its button.
void CoinManager::ResetPos() {
    if (coinIcon) coinIcon->transform().SetLocalScale(glm::vec3(1.0f));
    if (diamondIcon) diamondIcon->transform().SetLocalScale(glm::vec3(1.0f));
    RestorePile(pileOfCoins.get(), initialPos, initialRotation);
    RestorePile(pileOfDiamonds.get(), initialDiamondsPos, initialDiamondsRotation);
}

// Each Ref field declared in the class has its line here; a new one needs its own, or it would not
// be passed the map.
void CoinManager::RemapRefs(const engine::RefMap& m) {
    coinT.Remap(m);
    diamond_T.Remap(m);
    pileOfCoins.Remap(m);
    pileOfDiamonds.Remap(m);
    coinIcon.Remap(m);
    diamondIcon.Remap(m);
    coinFlyer.Remap(m);
    x2_Go.Remap(m);
    x2.Remap(m);
    doubleBtn.Remap(m);
    timerBG.Remap(m);
    timerT.Remap(m);
    tint.Remap(m);
    time2xTimer_T.Remap(m);
    timer2xTimerBG.Remap(m);
    timer2xBtn.Remap(m);
    timeSpeedGO.Remap(m);
    timeSpeedAnim.Remap(m);
    multiplierInfo.Remap(m);
    infoTimerT.Remap(m);
    filler.Remap(m);
    currBonusEarnedT.Remap(m);
}

}  // namespace game
