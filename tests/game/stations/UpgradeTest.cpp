/*
 * Plays upgrades and station purchases through the real scene and checks the amounts, the state
 * and the panels that follow. A test usually describes a save in savedGame, opens the game, lets
 * the coin count-up finish, taps a station to open its panel and then taps the button in it. An
 * upgrade changes the station's record, the coins and the texts together; a step's last level also
 * adds a star, which can reveal another station and move the camera there. Tests that lean on the
 * content's step lengths or star thresholds assert them first.
 */
#include <cmath>
#include <tuple>

#include "game/ProgressionFixture.h"
#include "game/economy/CoinManager.h"
#include "game/ui/CameraMovement.h"
#include "game/ui/DisableAllPanels.h"

using game::GasStationDetails;
using game::LevelGrowth;

namespace {

// The case of 30 shows why precision matters: 0.15f is slightly above 0.15, so in double precision
// the product is just over 4.5 and would round to 5. In single precision it is exactly 4.5, which
// goes to the even 4.
TEST(LevelGrowth, RoundsInSinglePrecisionWithHalvesToEven) {
    const std::tuple<double, float, double> cases[] = {
        {10, 0.15f, 2},   // 1.5 goes to the even 2
        {30, 0.15f, 4},   // 4.5 goes to the even 4
        {6, 0.25f, 2},    // 1.5
        {2, 0.25f, 0},    // a price of 2 never grows
        {3, 0.15f, 0},    // nor an earning of 3
        {100, 0.25f, 25},
        {1e12, 0.25f, 249999998976.0},  // 1e12 is not a single-precision number
        {1e20, 0.25f, static_cast<double>(1e20f * 0.25f)},
    };
    for (auto [amount, factor, growth] : cases) EXPECT_EQ(LevelGrowth(amount, factor), growth) << amount << " x " << factor;
}

struct UpgradeTest : ProgressionFixture {
    // Station 1 (its first step is longer than the example) working, with the given record.
    void OpenWithCarWash(GasStationDetails wash, double coins = 1e9) {
        // Captured by value, because savedGame is a member and outlives this call's arguments.
        savedGame = [=](game::SaveState& s) {
            s.stationsUnlocked = {0, 1};
            // One star is what station 1 needs to be revealed, so it can be tapped at once.
            s.starCount = 1;
            s.totalCoins = coins;
            s.gasStationDetails = {{false, 1, 1, 0, 3, 10, 20}, wash};
        };
        OpenGame();
        Run(0.6);  // the first count-up's refresh
        ASSERT_TRUE(TapStation(1));
        ASSERT_TRUE(Shown(station(1).upgradePanel));
    }
    // Looks the record up on every call, so it stays right after a restart has replaced the
    // runtime.
    const GasStationDetails& wash() { return state().gasStationDetails[1]; }
};

// Growth is rounded at each level and added to the rounded amount. From 125 the price grows by
// 31.25, rounded to 31, giving 156; from 18 the earning grows by 2.7, rounded to 3, giving 21.
TEST_F(UpgradeTest, EachTapBuysOneLevelAtTheExamplesPricesAndEarnings) {
    OpenWithCarWash({false, 1, 1, 0, 5, 10, 100});
    ASSERT_GT(station(1).upgradeStation->maxLevelSteps[0], 6) << "no star within the example";
    // Both factors are set here, so the example's numbers do not depend on the content.
    station(1).upgradeStation->upgradeMultiplier = 0.25f;
    station(1).upgradeStation->earnMultiplier = 0.15f;
    const double prices[] = {100, 125, 156, 195, 244, 305};
    const double earnings[] = {10, 12, 14, 16, 18, 21};
    for (int level = 1; level <= 6; ++level) {
        EXPECT_EQ(wash().currLevel, level);
        EXPECT_EQ(wash().upgradeAmt, prices[level - 1]);
        EXPECT_EQ(wash().earnAmt, earnings[level - 1]);
        EXPECT_EQ(station(1).upgradeStation->upgradeCoin_T->text, game::CoinManager::ConvertCoins(prices[level - 1]));
        EXPECT_EQ(station(1).upgradeStation->currLev_T->text, "LEVEL " + std::to_string(level));
        // Level 6 is checked but not bought on from, so there are five taps and its price of 305
        // is never paid.
        if (level < 6) {
            ASSERT_TRUE(TapUpgrade(1));
        }
    }
    EXPECT_EQ(state().totalCoins, 1e9 - (100 + 125 + 156 + 195 + 244));
}

// The record starts one level short of the first star, so a single tap sets off everything a star
// brings.
TEST_F(UpgradeTest, TheStepsLastLevelEarnsTheStarItsDiamondAndDoublesTheEarning) {
    const int s0 = 8;
    OpenWithCarWash({false, s0 - 1, s0 - 1, 0, 5, 40, 100});
    game::UpgradeStations& up = *station(1).upgradeStation;
    // The step's length can be read only once the scene is open, so the 8 used in the record is
    // confirmed afterwards.
    ASSERT_EQ(up.maxLevelSteps[0], s0);
    const double diamonds = state().totalDiamonds;
    // With a factor of 0.15 this is 40 + 6 = 46, and the star then makes it 92.
    const double earn = 40 + LevelGrowth(40, up.earnMultiplier);
    ASSERT_TRUE(TapUpgrade(1));
    EXPECT_EQ(wash().currLevel, s0);
    EXPECT_EQ(wash().stepIndex, 1);
    EXPECT_EQ(wash().currStepLvl, 0);
    EXPECT_EQ(wash().earnAmt, 2 * earn) << "doubled after the level's own growth";
    EXPECT_EQ(up.earnAmt, 2 * earn);
    EXPECT_EQ(state().starCount, 2);
    EXPECT_EQ(state().totalDiamonds, diamonds + 1);
    // The level shown is one more than the star count, here 2 + 1.
    EXPECT_EQ(hud().level_T->text, "Level 3");
    EXPECT_EQ(up.stars[0]->sprite, registry().star_Y);
    EXPECT_EQ(up.stars[1]->sprite, registry().star_D);
    EXPECT_EQ(up.levelFiller->fillAmount, 1.0f) << "full at the star";
    EXPECT_TRUE(Shown(station(1).bonusPanel));
    Run(0.6);
    EXPECT_EQ(up.levelFiller->fillAmount, 0.0f) << "then empty for the next step";
    Run(1.5);
    EXPECT_FALSE(Shown(station(1).bonusPanel));

    // The star revealed the next station and the camera flew there, closing this panel;
    // one tap opens it again. One level into the next step earns nothing.
    EXPECT_FALSE(Shown(station(1).upgradePanel));
    ASSERT_TRUE(TapStation(1));
    ASSERT_TRUE(TapUpgrade(1));
    EXPECT_EQ(state().starCount, 2);
    EXPECT_EQ(wash().currStepLvl, 1);
}

// The first opening serves only to read the step lengths from the scene. The save under test is
// built from them and opened in a second runtime.
TEST_F(UpgradeTest, TheLastStarAndTheMaximumComeInOneTapAndStayAfterARestart) {
    OpenWithCarWash({false, 1, 1, 0, 5, 40, 100});
    game::UpgradeStations& up = *station(1).upgradeStation;
    const int top = static_cast<int>(up.SumOfSteps());
    const int steps = static_cast<int>(up.maxLevelSteps.size());
    const int lastStep = up.maxLevelSteps.back();
    // One level below the top, in the last step. By value: `up` dies with the runtime below.
    savedGame = [=](game::SaveState& s) {
        s.stationsUnlocked = {0, 1};
        s.starCount = steps - 1;
        s.totalCoins = 1e12;
        // With steps of 10, 15 and 25 this would be level 49, step level 24 and step index 2.
        s.gasStationDetails = {{false, 1, 1, 0, 3, 10, 20},
                               {false, top - 1, lastStep - 1, steps - 1, 5, 40, 100}};
    };
    // Reset first, because a plain assignment would build the new runtime while the old one is
    // still alive.
    rt.reset();
    rt = std::make_unique<engine::Runtime>();
    OpenGame();
    Run(0.6);
    ASSERT_TRUE(TapStation(1));
    game::UpgradeStations& last = *station(1).upgradeStation;
    ASSERT_TRUE(last.upgradeBtn->IsInteractable());
    // Counted before the tap, so that the check below sees just the sounds this purchase adds.
    const int unlockSounds = station(1).unlockedGo->playCount();
    ASSERT_TRUE(TapUpgrade(1));
    EXPECT_EQ(wash().currLevel, top);
    EXPECT_EQ(wash().stepIndex, steps) << "the last star";
    EXPECT_TRUE(wash().isMaxed);
    EXPECT_TRUE(last.isMax);
    EXPECT_EQ(last.maxT->text, "MAX");
    EXPECT_FALSE(last.upgradeCoin_T->gameObject().activeSelf());
    EXPECT_FALSE(last.upgradeBtn->IsInteractable());
    EXPECT_EQ(last.upgradeBtn->gameObject().GetComponent<engine::Image>()->sprite, registry().gray);
    EXPECT_FALSE(Shown(last.diamondGO));
    EXPECT_FALSE(Shown(station(1).upgradeArrow->arrowIcon));
    EXPECT_EQ(station(1).unlockedGo->playCount(), unlockSounds + 1) << "the station's own sound, not the tap";
    Run(1.0);
    EXPECT_EQ(last.levelFiller->fillAmount, 1.0f) << "stays full at the top";
    const double coins = state().totalCoins;
    // Passes if the tap is refused, and also if it goes through but leaves the coins as they were.
    EXPECT_FALSE(TapUpgrade(1) && state().totalCoins != coins) << "a maxed panel buys nothing";

    Restart();
    Run(0.6);
    EXPECT_TRUE(state().gasStationDetails[1].isMaxed);
    EXPECT_TRUE(station(1).upgradeStation->isMax);
    EXPECT_EQ(station(1).upgradeStation->maxT->text, "MAX");
    // With this many coins and the panels closed, neither a short purse nor an open panel can
    // explain the missing arrow.
    state().totalCoins = 1e15;
    game::DisableAllPanels::instance->DisablePanels();
    EXPECT_FALSE(Shown(station(1).upgradeArrow->arrowIcon)) << "never an arrow at the top, whatever the coins";
}

TEST_F(UpgradeTest, AStarRevealsTheStationsItUnlocksAndFliesTheCameraThere) {
    savedGame = [](game::SaveState& s) {
        s.stationsUnlocked = {0};
        s.totalCoins = 1e6;
    };
    OpenGame();
    // The test needs station 1 to open at the first star and station 2 to need more, so that one
    // star reveals exactly one of them.
    ASSERT_EQ(station(1).stationUnlockAt, 1);
    ASSERT_GT(station(2).stationUnlockAt, 1);
    EXPECT_FALSE(station(1).gameObject().activeSelf()) << "no stars yet: behind its fence";
    EXPECT_TRUE(registry().stationLockSets[1]->activeSelf());
    Run(0.6);
    ASSERT_TRUE(TapStation(0));
    const int s0 = station(0).upgradeStation->maxLevelSteps[0];
    // The station starts at level 1, so a first step of 10 levels would take nine taps to its
    // star.
    for (int level = 1; level < s0; ++level) ASSERT_TRUE(TapUpgrade(0)) << "level " << level;
    EXPECT_EQ(state().starCount, 1);
    EXPECT_TRUE(station(1).gameObject().activeSelf());
    EXPECT_TRUE(station(1).smoke->activeSelf());
    EXPECT_FALSE(registry().stationLockSets[1]->activeSelf());
    EXPECT_FALSE(station(2).gameObject().activeSelf()) << "needs more stars";
    Run(0.9);
    engine::GameObject& rig = game::CameraMovement::instance->gameObject();
    // Compared by distance with a small tolerance, as the flight ends on floating-point positions.
    glm::vec3 d = rig.transform.position() - station(1).stationCamView;
    EXPECT_LT(glm::length(d), 1e-3f) << "the camera is over the revealed station";
    EXPECT_FALSE(Shown(station(0).upgradePanel));
    EXPECT_TRUE(Shown(station(1).buyPanel)) << "its buy panel greets the player";
    EXPECT_FALSE(Shown(locked(1).arrow)) << "no arrow while its panel is open";
}

struct BuyStationTest : ProgressionFixture {};

// One star reveals station 1 but does not buy it. The coins are set to one below the price and
// then to the price itself, to catch an off-by-one in the comparison.
TEST_F(BuyStationTest, TheBuyButtonWorksFromExactlyThePrice) {
    double price = 0;
    savedGame = [&](game::SaveState& s) {
        s.stationsUnlocked = {0};
        s.starCount = 1;
    };
    OpenGame();
    price = locked(1).unlockAmt;
    state().totalCoins = price - 1;
    // The coins were written straight into the state, so the display has to be told before the
    // arrow is checked.
    game::CoinManager::instance->UpdateCoinT();
    EXPECT_FALSE(Shown(locked(1).arrow)) << "no arrow below the price";
    ASSERT_TRUE(TapStation(1));
    ASSERT_TRUE(Shown(station(1).buyPanel));
    EXPECT_FALSE(station(1).buyBtn->interactable);
    EXPECT_EQ(station(1).buyBtn->gameObject().GetComponent<engine::Image>()->sprite, registry().gray);
    EXPECT_EQ(station(1).unlockAmtT->text, game::CoinManager::ConvertCoins(price));
    // Fails only if the tap goes through and station 1 is then the last one unlocked. The empty
    // check comes first because back() needs an element.
    EXPECT_FALSE(TapUi(station(1).buyBtn->gameObject()) && !state().stationsUnlocked.empty() &&
                 state().stationsUnlocked.back() == 1)
        << "a gray button buys nothing";

    // LerpCoins takes the amount from before the change, while the state already holds the new
    // one.
    const double old = state().totalCoins;
    state().totalCoins = price;
    game::CoinManager::instance->LerpCoins(old);
    Run(0.6);
    EXPECT_TRUE(station(1).buyBtn->interactable) << "green as soon as the price is covered";
    EXPECT_EQ(station(1).buyBtn->gameObject().GetComponent<engine::Image>()->sprite, registry().green);
    EXPECT_TRUE(Shown(station(1).buyPanel)) << "the panel stays open";
    EXPECT_FALSE(Shown(locked(1).arrow));

    ASSERT_TRUE(TapUi(station(1).buyBtn->gameObject()));
    EXPECT_EQ(state().stationsUnlocked, (std::vector<int>{0, 1}));
    // Paying exactly the price leaves zero, not a remainder or a debt.
    EXPECT_EQ(state().totalCoins, 0);
    EXPECT_FALSE(Shown(station(1).buyPanel));
    EXPECT_FALSE(TapStation(1) && Shown(station(1).buyPanel)) << "taps while it opens are ignored";
    // The purchase is in the saved state at once, but the station itself opens a little later, so
    // these checks wait.
    Run(0.25);
    EXPECT_TRUE(station(1).isUnlocked);
    EXPECT_FALSE(station(1).lockedGo->activeSelf());
    EXPECT_NE(std::find(spawner().unlockedStations.begin(), spawner().unlockedStations.end(), "carWash"),
              spawner().unlockedStations.end());
    // The slots of both stations must be in the registry, with none missing or added twice.
    EXPECT_EQ(registry().unlockedSlots.size(), station(0).stationSlots.size() + station(1).stationSlots.size());
    // Opens the game again, so the station must come back unlocked from the save and not from the
    // running scene.
    Restart();
    EXPECT_TRUE(station(1).isUnlocked) << "bought for good";
}

}  // namespace
