// Earnings while away, played through the real game scene: leaving and coming back by the
// focus events, the wall clock moved by the test, the panel collected by a tap.
#include <cmath>
#include <string>

#include "game/ProgressionFixture.h"
#include "game/economy/CoinManager.h"
#include "game/offline/OfflineEarningsCalculations.h"
#include "platform/Ticks.h"

namespace {

using game::OfflineEarningsCalculations;
using platform::kTicksPerDay;
using platform::kTicksPerSecond;

// In seconds, so it is multiplied by kTicksPerSecond wherever it moves or sets the wall clock.
constexpr int64_t kHour = 3600;

// Opens the game from a prepared save, moves the wall clock by hand and reads the outcome from the
// live state, the panel's objects or the stored save.
struct OfflineEarningsTest : ProgressionFixture {
    // A game under way whose last run earned `income` in `playTime` seconds of play.
    void OpenWithRate(double income, float playTime, int64_t departure = 0, double offlineEarned = 0) {
        // Must be set before OpenGame. The rate paid for time away is income divided by playTime:
        // 1200 coins in 600 seconds gives 2 a second. A departure of 0 ticks stands for no
        // departure.
        savedGame = [=](game::SaveState& s) {
            s.stationsUnlocked = {0};
            s.lastGameIncome = income;
            s.playTime = playTime;
            s.offlineRewardCurrTime = departure;
            s.offlineEarned = offlineEarned;
        };
        OpenGame();
    }
    // Dereferences the static instance, so the game scene has to be open.
    OfflineEarningsCalculations& offline() { return *OfflineEarningsCalculations::instance; }
    // Null is how the tests recognise a panel that is not showing.
    engine::GameObject* Panel() { return rt->Find("OfflineEarningsPanel"); }
    engine::GameObject* Collect() { return rt->Find("CollectButton"); }
    // Both the store lookup and the parse are dereferenced unchecked: a readable save must already
    // exist under this key.
    const game::SaveState Stored() { return *game::SaveHelper::Deserialize(*store.Get("RoadsideSave")); }

    // Frames in which the wall clock stands still: the time away is exactly what the
    // test moved the clock by.
    void Hold(double seconds) {
        // The small tolerance absorbs the rounding of many added frames, which could otherwise
        // cost one frame more than asked for.
        double until = rt->time.time + seconds;
        while (rt->time.time < until - 1e-9) {
            queue.Advance(kFrame);
            rt->Step(kFrame);
        }
    }
    // Leaves the game, lets `away` seconds pass on the wall clock and comes back; long
    // enough for the check and the collect button to show.
    void Away(int64_t awaySeconds) {
        // The clock jumps between the two focus events with no frame run, so the time away adds
        // nothing to game time.
        rt->SetFocus(false);
        clock.AdvanceTicks(awaySeconds * kTicksPerSecond);
        rt->SetFocus(true);
        Hold(2.2);
    }
};

TEST_F(OfflineEarningsTest, TimeAwayIsCountedFromThirtySecondsUpToTheCap) {
    // The same game goes through the whole table, so each round starts from what the previous
    // collect left behind.
    OpenWithRate(1200, 600);  // 2 coins a second
    Hold(2.2);
    ASSERT_EQ(Panel(), nullptr) << "no departure yet";
    ASSERT_DOUBLE_EQ(offline().perSec, 2);

    struct Case {
        int64_t away;
        const char* text;  // null: nothing offered
        int64_t counted;
        float fill;
    };
    // The digits after the point are the next smaller unit, not a decimal fraction: 727 seconds is
    // 12 minutes 7 seconds, shown as 12.07m, and 3900 is 1 hour 5 minutes, shown as 1.05h. Hours
    // drop the seconds, so 10799 reads 2.59h.
    const Case cases[] = {
        {29, nullptr, 0, 0},
        {30, "30s / 3h", 30, 30.0f / 10800},
        {45, "45s / 3h", 45, 45.0f / 10800},
        {12 * 60 + 7, "12.07m / 3h", 727, 727.0f / 10800},
        {kHour + 5 * 60, "1.05h / 3h", 3900, 3900.0f / 10800},
        {3 * kHour - 1, "2.59h / 3h", 10799, 10799.0f / 10800},
        {3 * kHour, "3h / 3h", 10800, 1},
        {2 * 24 * kHour, "3h / 3h", 10800, 1},
        // A clock set years ahead counts no more than the cap.
        {400LL * 365 * 24 * kHour, "3h / 3h", 10800, 1},
    };
    int64_t countedSum = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.away);
        // Cars keep paying while the panel is up; what they paid is in gameIncome.
        const double coins = state().totalCoins - state().gameIncome;
        Away(c.away);
        // The 29 seconds are not carried over: the next round still counts 30, not 59, because it
        // is measured from its own departure.
        if (!c.text) {
            EXPECT_EQ(Panel(), nullptr);
            continue;
        }
        countedSum += c.counted;
        ASSERT_NE(Panel(), nullptr);
        EXPECT_EQ(offline().offlineTimeT->text, c.text);
        EXPECT_FLOAT_EQ(offline().filler->fillAmount, c.fill);
        // Fifteen percent of the usual rate: 30 seconds give 2 * 30 * 15 / 100 = 9 coins, and the
        // full three hours give 3240.
        const double offer = 2.0 * static_cast<double>(c.counted) * 15 / 100;
        EXPECT_DOUBLE_EQ(state().offlineEarned, offer);
        EXPECT_EQ(offline().coinsEarnedT->text, game::CoinManager::ConvertCoins(offer));
        ASSERT_NE(Collect(), nullptr);
        ASSERT_TRUE(TapUi(*Collect()));
        // Taking gameIncome off both balances removes what cars paid meanwhile and leaves the
        // offer.
        EXPECT_DOUBLE_EQ(state().totalCoins - state().gameIncome - coins, offer);
        Hold(0.6);
        EXPECT_EQ(Panel(), nullptr) << "hidden half a second after the collect";
    }
    // Totals over the whole table: 47901 seconds counted, the three capped rounds adding 10800
    // each and the 29-second one nothing.
    EXPECT_EQ(offline().awaySecondsCounted, countedSum);
    EXPECT_DOUBLE_EQ(offline().offered, offline().collected);
}

TEST_F(OfflineEarningsTest, ACollectPaysTheOfferOnceAndClearsTheStoredTimes) {
    // Launched an hour after leaving; the platform also reports focus at launch, so two
    // checks overlap and both show the same offer.
    const int64_t departure = clock.NowTicks() - kHour * kTicksPerSecond;
    OpenWithRate(1200, 600, departure);
    rt->SetFocus(true);
    Hold(0.5);
    EXPECT_EQ(state().playTime, 600) << "the play clock waits for the launch check";
    Hold(1.7);
    ASSERT_NE(Panel(), nullptr);
    ASSERT_NE(Collect(), nullptr);
    // 1080 coins. Had the overlapping checks added up, it would be twice that.
    const double offer = 2.0 * 3600 * 15 / 100;
    ASSERT_DOUBLE_EQ(state().offlineEarned, offer);

    const double coins = state().totalCoins;
    engine::GameObject& button = *Collect();
    ASSERT_TRUE(TapUi(button));
    ASSERT_TRUE(TapUi(button)) << "still there until the panel hides";
    EXPECT_DOUBLE_EQ(state().totalCoins, coins + offer) << "paid once";
    // Read straight after the taps, with no focus change between, so the collect itself has to
    // have written the save.
    const game::SaveState stored = Stored();
    EXPECT_DOUBLE_EQ(stored.totalCoins, coins + offer);
    EXPECT_EQ(stored.playTime, 0);
    EXPECT_EQ(stored.offlineRewardCurrTime, 0);
    EXPECT_DOUBLE_EQ(stored.offlineEarned, offer) << "the amount itself stays";

    // A check with no departure since the collect finds nothing to pay again.
    rt->SetFocus(true);
    Hold(2.2);
    EXPECT_EQ(Panel(), nullptr);
    EXPECT_DOUBLE_EQ(state().totalCoins, coins + offer);
    // The two launch checks and the one just made leave the totals at a single offer of 1080 and a
    // single hour.
    EXPECT_DOUBLE_EQ(offline().offered, offer);
    EXPECT_DOUBLE_EQ(offline().collected, offer);
    EXPECT_EQ(offline().awaySecondsCounted, 3600);
}

TEST_F(OfflineEarningsTest, NoDepartureOrAClockThatWentBackOffersNothing) {
    struct Case {
        const char* what;
        float playTime;
        int64_t departureFromNow;  // seconds; a departure of 0 ticks when not set
        // Tells a departure of 0 ticks apart from one set relative to now.
        bool departureSet;
    };
    const Case cases[] = {
        {"no departure stored", 600, 0, false},
        {"the clock went back an hour while away", 600, kHour, true},
        {"a first run has no income rate", 0, -kHour, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Destroyed before its successor is built. Plain assignment would construct the new
        // runtime while the old one still lived, and both would share statics such as
        // OfflineEarningsCalculations::instance.
        rt.reset();
        rt = std::make_unique<engine::Runtime>();
        store.values.clear();
        // A positive offset puts the departure in the future, as a clock set back would; the
        // negative one is a genuine hour away.
        const int64_t departure = c.departureSet ? clock.NowTicks() + c.departureFromNow * kTicksPerSecond : 0;
        // The 77 is a marker that shows whether the check rewrites the stored amount.
        OpenWithRate(1200, c.playTime, departure, 77);
        const double coins = state().totalCoins;
        Hold(2.2);
        EXPECT_EQ(Panel(), nullptr);
        // The marker survives in the two cases that have a rate. With playTime 0 there is nothing
        // to divide by, and the amount ends at 0.
        EXPECT_DOUBLE_EQ(state().offlineEarned, c.playTime > 0 ? 77 : 0) << "a check that counts nothing leaves it";
        EXPECT_DOUBLE_EQ(state().totalCoins, coins);
        EXPECT_EQ(offline().offered, 0);
        EXPECT_EQ(offline().awaySecondsCounted, 0);
        Hold(1);
        // 3.2 seconds have been held by now, yet playTime is about 2.2 whether the save held 600
        // or 0: it restarts from zero when the check ends, roughly a second in.
        EXPECT_NEAR(state().playTime, 2.2, 0.05) << "the play clock runs once the check is done";
    }
}

TEST_F(OfflineEarningsTest, TheRateOfTheLastRunPaysForTheTimeAway) {
    OpenGame();
    Run(120);  // cars served; the play clock runs in game time
    ASSERT_GT(state().gameIncome, 0);
    const float before = state().playTime;
    // Sixty frames make one second of real time, so at this scale playTime must grow by 1.7 and
    // not by 1.
    rt->time.timeScale = 1.7f;
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_NEAR(state().playTime - before, 1.7f, 0.01f) << "the speed boost's game time";
    rt->time.timeScale = 1;

    rt->SetFocus(false);
    // Taken between leaving and Restart, so it holds what the departure wrote and nothing from the
    // new session.
    const game::SaveState left = Stored();
    Restart();
    EXPECT_DOUBLE_EQ(left.lastGameIncome, left.gameIncome) << "the snapshot taken on leaving";
    ASSERT_GT(left.playTime, 0);
    // The clock moves after the restart, so the launch check must read it when it runs, not when
    // the scene opens.
    clock.AdvanceTicks(kHour * kTicksPerSecond);
    Hold(2.2);
    ASSERT_NE(Panel(), nullptr);
    // Restarting may use a little wall time, hence the tolerance, and hence an expected offer
    // built from the seconds really counted.
    EXPECT_NEAR(static_cast<double>(offline().totalaSecs), 3600, 1);
    EXPECT_DOUBLE_EQ(state().offlineEarned, left.lastGameIncome / static_cast<double>(left.playTime) *
                                                static_cast<double>(offline().totalaSecs) * 15 / 100);
}

TEST_F(OfflineEarningsTest, ARunWithNoServedCarCountsOneCarAtEveryWorkingStation) {
    savedGame = [](game::SaveState& s) {
        s.stationsUnlocked = {0, 1};
        s.starCount = 1;
    };
    OpenGame();
    ASSERT_EQ(state().gameIncome, 0);
    rt->SetFocus(false);
    // Without income there would be no rate, so the snapshot uses one earnAmt from both unlocked
    // stations in place of the zero.
    EXPECT_DOUBLE_EQ(Stored().lastGameIncome,
                     station(0).upgradeStation->earnAmt + station(1).upgradeStation->earnAmt);
}

TEST_F(OfflineEarningsTest, LeavingSchedulesThreeRemindersAndComingBackCancelsThem) {
    OpenWithRate(1200, 600);
    Hold(2.2);
    // The second departure shows that the return removed the first set; otherwise six reminders
    // would be pending.
    for (int departure = 0; departure < 2; ++departure) {
        SCOPED_TRACE(departure);
        const int64_t now = clock.NowTicks();
        log.Clear();
        rt->SetFocus(false);
        EXPECT_EQ(log.Count("SendNotificationOnClose called on close"), 1u);
        const auto& s = notifications.Scheduled();
        ASSERT_EQ(s.size(), 3u) << "a fresh set each time: the return cancelled the last one";
        EXPECT_EQ(s[0].notification.title, "Claim your $$$");
        EXPECT_EQ(s[0].notification.text,
                  "Your Gas Station has been earning while you were away! Claim your earnings and keep building! 🚗");
        EXPECT_EQ(s[0].notification.badge, 1);
        EXPECT_EQ(s[0].fireTicks, now + kHour * kTicksPerSecond);
        EXPECT_EQ(s[0].repeatTicks, 0);
        EXPECT_EQ(s[1].notification.title, "Bank is FULL! 💸");
        EXPECT_EQ(s[1].notification.text,
                  "Claim your Gas money to continue earning while idle. You are losing $$$ if you don't claim.");
        EXPECT_EQ(s[1].notification.badge, 2);
        // Three hours is also the cap on counted time, so this one fires when waiting longer stops
        // paying.
        EXPECT_EQ(s[1].fireTicks, now + 3 * kHour * kTicksPerSecond);
        EXPECT_EQ(s[1].repeatTicks, 0);
        EXPECT_EQ(s[2].notification.title, "🚗 Pump up!");
        EXPECT_EQ(s[2].notification.text,
                  "The Gas Station ⛽ is waiting for you. Collect your earnings and keep rolling... 🤑");
        EXPECT_EQ(s[2].notification.badge, 1);
        EXPECT_EQ(s[2].fireTicks, now + kTicksPerDay);
        // The one reminder of the three that repeats, a day after leaving and daily from then on.
        EXPECT_EQ(s[2].repeatTicks, kTicksPerDay);

        // The first shows while the player is away; coming back clears it all.
        clock.AdvanceTicks(2 * kHour * kTicksPerSecond);
        // Two hours in, just the one-hour reminder is due; the others wait for three hours and a
        // day.
        EXPECT_EQ(notifications.DeliverDue(), 1);
        EXPECT_EQ(notifications.Badge(), 1);
        rt->SetFocus(true);
        EXPECT_TRUE(notifications.Scheduled().empty());
        EXPECT_TRUE(notifications.Delivered().empty());
        EXPECT_EQ(notifications.Badge(), 0);
        Hold(2.2);
        ASSERT_NE(Collect(), nullptr);
        // Collects so that the next round leaves with no offer open.
        ASSERT_TRUE(TapUi(*Collect()));
        Hold(0.6);
    }
}

}  // namespace
