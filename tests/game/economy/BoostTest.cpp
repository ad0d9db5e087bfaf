/*
 * Exercises the two timed boosts bought with diamonds, double coins and faster time, by tapping
 * the HUD buttons and reading back saved state, counter texts and multipliers. Two clocks are in
 * play: the wall clock in ticks decides when a boost starts and ends, while scaled game time
 * drives the frames. A test first calls OpenWith, which seeds a save, sets the clock to noon and
 * opens the game. ReopenAfter then restarts on the same store, whereas NewGame empties it for the
 * next row of a table. The expected numbers follow from a price of ten diamonds and a length of
 * 180 seconds per purchase.
 */
#include <string>

#include "engine/ui/Button.h"
#include "game/ProgressionFixture.h"
#include "game/economy/CoinManager.h"
#include "platform/Ticks.h"

namespace {

using platform::kTicksPerSecond;

const int64_t kNoon = platform::TicksFromCivil(2026, 1, 1, 12, 0, 0);

struct BoostTest : ProgressionFixture {
    void OpenWith(double diamonds, double coins = 0) {
        // Captures by value, because the lambda stays in savedGame after these arguments are gone.
        savedGame = [=](game::SaveState& s) {
            s.totalDiamonds = diamonds;
            s.totalCoins = coins;
        };
        clock.SetTicks(kNoon);
        OpenGame();
    }
    game::CoinManager& coins() { return *game::CoinManager::instance; }
    engine::GameObject& Control(const char* name) {
        engine::GameObject* go = rt->Find(name);
        // EXPECT rather than ASSERT, whose bare return does not compile in a function that returns
        // a reference. A missing object is reported, and inGameGo stands in so that the caller
        // still gets a valid reference.
        EXPECT_NE(go, nullptr) << name;
        return go ? *go : *hud().inGameGo;
    }
    bool Interactable(const char* name) { return Control(name).GetComponent<engine::Button>()->IsInteractable(); }
    // Asserts that the tap landed, not that something was bought: a tap on a dimmed button passes
    // here too. A failed ASSERT leaves only this helper, so the test body carries on.
    void Buy(const char* name) { ASSERT_TRUE(TapUi(Control(name))) << name; }
    // Closes the game, lets the wall clock run on while it is closed, and opens it again.
    void ReopenAfter(double seconds) {
        // Focus goes while the runtime still exists, and the clock moves only once that runtime is
        // gone, so no frame of the old game sees the time pass.
        rt->SetFocus(false);
        rt.reset();
        clock.Advance(seconds);
        rt = std::make_unique<engine::Runtime>();
        // Without this, the seed from OpenWith would be applied again over what the closed game
        // had stored.
        savedGame = nullptr;
        OpenGame();
    }
    // Throws the running game and its store away, for the next case of a table.
    void NewGame() {
        // The runtime goes first, so that anything it might store while shutting down is cleared
        // as well.
        rt.reset();
        store.values.clear();
        rt = std::make_unique<engine::Runtime>();
    }
    std::string Countdown() { return coins().timerT->text; }
    float Used() { return coins().filler->fillAmount; }
    bool Doubling() { return coins().coinMultiplier == 2 && Shown(coins().x2_Go) && Shown(coins().timerBG); }
};

TEST_F(BoostTest, EachPurchaseAddsThreeMinutesToTheBoostAsItBegan) {
    OpenWith(20);
    Buy("DoubleCoinsButton");
    EXPECT_TRUE(Doubling());
    EXPECT_EQ(state().totalDiamonds, 10);
    // Read from the save instead of assuming kNoon, since frames run before the purchase may have
    // moved the clock.
    const int64_t start = state().doubleCoinsStartTicks;
    EXPECT_EQ(state().doubleCoinsEndTicks - start, 180 * kTicksPerSecond);
    EXPECT_EQ(Countdown(), "03:00");
    EXPECT_EQ(coins().infoTimerT->text, "03:00");
    Run(1.0);
    EXPECT_EQ(Countdown(), "02:59");

    clock.SetTicks(kNoon + 60 * kTicksPerSecond);
    // The second purchase moves the end and leaves the start alone. With 60 of now 360 seconds
    // gone, 300 remain, shown as 05:00, and the used share is 60/360, one sixth.
    Buy("DoubleCoinsButton");
    EXPECT_EQ(state().doubleCoinsStartTicks, start);
    EXPECT_EQ(state().doubleCoinsEndTicks, start + 360 * kTicksPerSecond) << "six minutes after the first";
    EXPECT_EQ(Countdown(), "05:00");
    EXPECT_FLOAT_EQ(Used(), 1.0f / 6.0f);
    EXPECT_EQ(coins().doubleCoinsBought, 2);

    clock.SetTicks(state().doubleCoinsEndTicks - kTicksPerSecond);
    Frame();
    EXPECT_TRUE(Doubling());
    EXPECT_EQ(Countdown(), "00:01");
    // The end tick itself no longer belongs to the boost: one second earlier it still doubles, and
    // at exactly this tick it is over.
    clock.SetTicks(start + 360 * kTicksPerSecond);
    Frame();
    EXPECT_EQ(coins().coinMultiplier, 1);
    EXPECT_FALSE(Shown(coins().x2_Go));
    EXPECT_FALSE(Shown(coins().timerBG));
    EXPECT_EQ(state().doubleCoinsEndTicks, 0);
    EXPECT_EQ(state().timer, 0);
}

// Between boosts the x2 badge waits on the double-coins button, wherever either of them
// has been moved since.
TEST_F(BoostTest, BetweenBoostsTheBadgeWaitsOnTheButton) {
    OpenWith(20);
    Buy("DoubleCoinsButton");
    Run(2.0);  // the badge has flown to the counter
    engine::Transform& badge = coins().x2->transform();
    engine::Transform& button = coins().doubleBtn->transform();
    EXPECT_NE(badge.position(), button.position());
    clock.SetTicks(state().doubleCoinsEndTicks);
    Frame();
    EXPECT_EQ(badge.position(), button.position()) << "back when the boost ends";
    Frame();
    // A copy, so it keeps the old place once the button moves. The badge is later put there to
    // show that it gets pulled back to the button.
    const glm::vec3 rest = button.position();
    button.SetPosition(rest + glm::vec3(40, -25, 0));
    Frame();
    EXPECT_EQ(badge.position(), button.position()) << "the button moved";
    badge.SetPosition(rest);
    Frame();
    EXPECT_EQ(badge.position(), button.position()) << "the badge was moved";
}

TEST_F(BoostTest, BelowTenDiamondsBothButtonsAreDimmedAndTheTenthEnablesThem) {
    OpenWith(9);
    for (const char* name : {"DoubleCoinsButton", "TimeSpeedButton"}) EXPECT_FALSE(Interactable(name)) << name;
    EXPECT_TRUE(Shown(coins().tint));
    Buy("DoubleCoinsButton");
    EXPECT_EQ(state().totalDiamonds, 9) << "a tap on a dimmed button buys nothing";
    EXPECT_EQ(coins().coinMultiplier, 1);

    // No frame runs before the checks, so the buttons and the tint have to be up to date when
    // AddDiamonds returns.
    coins().AddDiamonds(1);
    for (const char* name : {"DoubleCoinsButton", "TimeSpeedButton"}) EXPECT_TRUE(Interactable(name)) << name;
    EXPECT_FALSE(Shown(coins().tint));
    Buy("DoubleCoinsButton");
    EXPECT_EQ(coins().coinMultiplier, 2);
    EXPECT_EQ(state().totalDiamonds, 0);
    EXPECT_TRUE(Shown(coins().tint)) << "spending the diamonds dims them again";
    EXPECT_FALSE(Interactable("TimeSpeedButton"));
}

TEST_F(BoostTest, ABoostRunsOnWhileTheGameIsClosed) {
    struct Case {
        double closedSeconds;
        bool running;
        const char* countdown;
        float used;
    };
    // Closed for 60 of 180 seconds, the boost has 120 left and a third used. Closed for 240 it has
    // run out, so the last two fields of that row are not read.
    for (const Case& c : {Case{60, true, "02:00", 1.0f / 3.0f}, Case{240, false, "", 0}}) {
        SCOPED_TRACE(c.closedSeconds);
        NewGame();
        OpenWith(10);
        Buy("DoubleCoinsButton");
        state().lastDoubleCoin = 50;  // as if cars had paid meanwhile
        ReopenAfter(c.closedSeconds);
        EXPECT_EQ(Doubling(), c.running);
        if (c.running) {
            EXPECT_EQ(Countdown(), c.countdown);
            // A thousandth of 180 seconds is 0.18 s, which leaves room for the frames run while
            // buying and reopening.
            EXPECT_NEAR(Used(), c.used, 1e-3);
            EXPECT_EQ(state().lastDoubleCoin, 50);
        } else {
            EXPECT_EQ(coins().coinMultiplier, 1);
            EXPECT_EQ(state().lastDoubleCoin, 0);
            EXPECT_EQ(state().doubleCoinsStartTicks, 0);
        }
    }
}

TEST_F(BoostTest, AClockSetBackNeverLengthensTheBoost) {
    struct Case {
        int64_t back;
        const char* countdown;  // 30 s into the boost, right after the change
        double left;            // seconds it still runs for
    };
    const Case cases[] = {
        {365 * platform::kTicksPerDay, "02:30", 150},  // before its start: moved, keeping what it had left
        {10 * kTicksPerSecond, "02:40", 160},          // still after its start: ten seconds more, never past its length
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.countdown);
        NewGame();
        OpenWith(10);
        Buy("DoubleCoinsButton");
        Run(30.0);
        // At 30 s in, 150 s are left. Plain subtraction after a year's step back would give a year
        // and 150 s; ten seconds back gives 20 s used and 160 left.
        clock.AdvanceTicks(-c.back);
        Frame();
        EXPECT_EQ(Countdown(), c.countdown);
        EXPECT_GE(Used(), 0.0f);
        EXPECT_LE(state().doubleCoinsEndTicks - state().doubleCoinsStartTicks, 180 * kTicksPerSecond);
        // Checks one second before the expected end, and then half a second after it.
        clock.Advance(c.left - 1);
        Frame();
        EXPECT_TRUE(Doubling());
        clock.Advance(1.5);
        Frame();
        EXPECT_EQ(coins().coinMultiplier, 1) << "over when what was left has run out";
    }
}

TEST_F(BoostTest, OnlyServedCarsPayDouble) {
    OpenWith(10, 1e6);
    Run(0.6);
    Buy("DoubleCoinsButton");
    const double coins0 = state().totalCoins;
    // gameIncome grows by the plain pay, while totalCoins and lastDoubleCoin grow by the doubled
    // pay: 20 of income means 40 in the other two.
    const double income0 = state().gameIncome;
    ASSERT_TRUE(RunUntil([&] { return slot(0, 0).carsServed >= 2; }, 60));
    const double earned = state().gameIncome - income0;
    ASSERT_GT(earned, 0);
    EXPECT_EQ(state().lastDoubleCoin, 2 * earned);
    EXPECT_EQ(state().totalCoins, coins0 + 2 * earned);

    // A level bought during the boost costs its price, no more, and adds nothing to the bonus.
    ASSERT_TRUE(TapStation(0));
    // Read before the purchase, since buying a level can change the price of the next one.
    const double price = station(0).upgradeStation->upgradeAmt;
    ASSERT_TRUE(TapUpgrade(0));
    // Worked out afresh from gameIncome, because more cars may have paid during the taps.
    EXPECT_EQ(state().lastDoubleCoin, 2 * (state().gameIncome - income0));
    EXPECT_EQ(state().totalCoins, coins0 + state().lastDoubleCoin - price);

    // The info panel shows the bonus and closes with its button.
    ASSERT_TRUE(TapUi(*coins().x2_Go));
    ASSERT_TRUE(Shown(coins().multiplierInfo));
    EXPECT_EQ(coins().currBonusEarnedT->text, game::CoinManager::ConvertCoins(state().lastDoubleCoin));
    ASSERT_TRUE(TapUi(CloseButton(coins().multiplierInfo)));
    EXPECT_FALSE(Shown(coins().multiplierInfo));
}

TEST_F(BoostTest, TimeSpeedRunsTheGameFasterWhileTheWallClockKeepsItsPace) {
    OpenWith(20);
    Buy("DoubleCoinsButton");
    Buy("TimeSpeedButton");
    EXPECT_FLOAT_EQ(rt->time.timeScale, 1.7f);
    EXPECT_TRUE(Shown(coins().timeSpeedGO)) << "the banner";
    const double game0 = rt->time.time;
    for (int i = 0; i < 600; ++i) Frame();  // ten seconds of the wall clock
    // 600 frames at 60 a second are 10 s on the wall clock and 17 s of game time at 1.7x.
    EXPECT_NEAR(rt->time.time - game0, 17.0, 0.05);
    EXPECT_EQ(Countdown(), "02:50") << "the double-coins countdown keeps wall-clock pace";
    EXPECT_EQ(coins().time2xTimer_T->text, "02:50");
    EXPECT_FALSE(Shown(coins().timeSpeedGO));
    EXPECT_TRUE(Shown(coins().timer2xTimerBG));

    // The coin count-up takes half a second of game time.
    const double old = state().totalCoins;
    state().totalCoins += 1000;
    coins().LerpCoins(old);
    int frames = 0;
    // The limit of 60 frames keeps a count-up that does not finish from hanging the test.
    while (rt->routines.IsRunning(coins().coinsCo) && frames < 60) {
        Frame();
        ++frames;
    }
    // About 17.6 frames; at normal speed it would take 30, well outside the tolerance.
    EXPECT_NEAR(frames, 0.5 / 1.7 * 60, 2);
}

TEST_F(BoostTest, TimeSpeedEndsAtItsEndAndSurvivesARestart) {
    // Twenty diamonds pay for two purchases, one before the restart and one after the first boost
    // has ended.
    OpenWith(20);
    Buy("TimeSpeedButton");
    const int64_t start = state().time2xStartTicks;
    EXPECT_EQ(state().time2xEndTicks, start + 180 * kTicksPerSecond);
    ReopenAfter(60);
    EXPECT_FLOAT_EQ(rt->time.timeScale, 1.7f) << "resumed";
    EXPECT_TRUE(Shown(coins().timer2xTimerBG));
    EXPECT_EQ(coins().time2xTimer_T->text, "02:00");

    // Set back before its start: what was left is kept.
    clock.AdvanceTicks(-3600 * kTicksPerSecond);
    Frame();
    EXPECT_EQ(coins().time2xTimer_T->text, "02:00");
    // One second more than the 120 that were left.
    clock.Advance(121);
    Frame();
    EXPECT_FLOAT_EQ(rt->time.timeScale, 1.0f) << "over";
    EXPECT_FALSE(Shown(coins().timer2xTimerBG));
    EXPECT_EQ(state().time2xStartTicks, 0);

    // A new purchase starts afresh.
    Buy("TimeSpeedButton");
    EXPECT_FLOAT_EQ(rt->time.timeScale, 1.7f);
    EXPECT_EQ(state().time2xEndTicks - state().time2xStartTicks, 180 * kTicksPerSecond);
    EXPECT_GT(state().time2xEndTicks, clock.NowTicks());
    EXPECT_EQ(coins().timeSpeedBought, 1) << "counted in this run";

    ReopenAfter(181);
    EXPECT_FLOAT_EQ(rt->time.timeScale, 1.0f) << "a launch after the end starts at normal speed";
    EXPECT_FALSE(Shown(coins().timer2xTimerBG));
}

}  // namespace
