/*
 * Checks the repair of saved games that hold values no play can produce: bad numbers move to sound
 * ones, bad list entries are dropped, and the repairs are logged. The table test damages one copy
 * of a sound record, applies the expected repair to another and compares them after
 * ClampToSoundValues, then runs the check again to see that nothing more changes. Those cases use
 * the hand-made bounds of Limits(). The fixture tests use the bounds of the real content instead,
 * to show that a fully bought game passes untouched and that a damaged save still loads into a
 * game that can be played.
 */
#include "game/state/SaveStateCheck.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <limits>
#include <string>

#include "game/ProgressionFixture.h"
#include "game/stations/StationRecordCheck.h"
#include "game/ui/BuyingManager.h"
#include "platform/Logs.h"

namespace {

using game::SaveState;

constexpr double kInf = std::numeric_limits<double>::infinity();
// Every ordered comparison with NaN is false, so a plain "below the minimum" test lets it through.
// That is why NaN has its own cases beside infinity.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr float kNaNF = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfF = std::numeric_limits<float>::infinity();

// Content of four stations (new-game waits 3, 5, 3.5 and 4 s), a list of 13 entries that
// can bring the cars from 2 up to 15, and six environment items.
game::SoundLimits Limits() {
    game::SoundLimits l;
    l.fewestCars = 2;
    l.mostCars = 15;
    // These are counts, not highest indexes: stations run from 0 to 3, upgrades from 0 to 12 and
    // environment items from 0 to 5. The cases therefore drop upgrade 13 and item 6 but keep 12
    // and 5.
    l.stations = 4;
    l.upgrades = 13;
    l.envItems = 6;
    // Looked up by the record's position in gasStationDetails: an unusable wait in record 1
    // becomes 5, one in record 0 becomes 3.
    l.newGameWaitTimes = {3, 5, 3.5f, 4};
    return l;
}

// A game under way with every value sound.
SaveState Sound() {
    SaveState s;
    s.totalCoins = 1234.5;
    s.totalDiamonds = 3;
    // Not in ascending order, and expected to come through as it is: the check must not sort what
    // was unlocked.
    s.stationsUnlocked = {0, 2, 1};
    s.CarsToSpawn = 7;
    s.gasStationDetails = {{false, 12, 2, 1, 1.5f, 25, 90}, {false, 1, 1, 0, 5, 35, 150}};
    s.addedUpgradeIndex = {0, 4, 12};
    // The repeated 3 is sound here. Duplicates are dropped from the bought lists, not from this
    // one.
    s.questionIndex = {3, 3, 0};
    s.lastMaxIndex = 1;
    s.currEventIndex = {0, 1};
    s.currEvent = {{"Serve 5 cars", 2, 5, game::EventType_::CAR, game::EventType_::NONE}};
    s.offlineRewardCurrTime = 638512345678901234;
    s.starCount = 3;
    s.playTime = 600.5f;
    s.stationVanityDeatils = {{1, 2, 300, 4, 5}};
    s.buyItemIndex = {2, 0};
    s.last2MinValue = -0.0;  // the sign of a zero is no amount
    return s;
}

// One row of the table. Both functions start from a fresh Sound(), so a row states only what
// differs, and everything it leaves alone is checked to stay unchanged.
struct Case {
    const char* name;
    std::function<void(SaveState&)> damage;  // applied to Sound()
    std::function<void(SaveState&)> sound;   // what the check makes of it, applied to Sound()
    // The exact number of log lines, one for each value repaired or entry dropped. Growing two
    // station records to six adds four empty ones, each with its level and its wait repaired,
    // which gives 4 x 2 = 8.
    size_t lines;
    // A part of one expected line; it is not looked at when no line is expected.
    const char* lineSays;
};

TEST(SaveStateCheck, ImpossibleValuesGoToTheNearestSoundOne) {
    const Case cases[] = {
        {"NaN coins", [](SaveState& s) { s.totalCoins = kNaN; }, [](SaveState& s) { s.totalCoins = 0; }, 1,
         "totalCoins: NaN"},
        {"infinite and hugely negative totals",
         [](SaveState& s) {
             // Positive infinity goes to 0 like the others, not to some largest amount, so a
             // broken total never turns into a fortune.
             s.totalDiamonds = kInf;
             s.totalCoins = -1e300;
             s.offlineEarned = -kInf;
             s.lastDoubleCoin = kNaN;
         },
         [](SaveState& s) { s.totalDiamonds = s.totalCoins = s.offlineEarned = s.lastDoubleCoin = 0; }, 4,
         "totalCoins: -1E+300"},
        {"incomes", [](SaveState& s) { s.gameIncome = kNaN, s.lastGameIncome = -5, s.last2MinValue = kInf; },
         [](SaveState& s) { s.gameIncome = s.lastGameIncome = s.last2MinValue = 0; }, 3, "lastGameIncome: -5"},
        {"cars past what the list can bring", [](SaveState& s) { s.CarsToSpawn = INT_MAX; },
         [](SaveState& s) { s.CarsToSpawn = 15; }, 1, "CarsToSpawn: 2147483647"},
        {"negative cars", [](SaveState& s) { s.CarsToSpawn = -4; }, [](SaveState& s) { s.CarsToSpawn = 2; }, 1,
         "CarsToSpawn: -4"},
        {"fewer cars than a new game", [](SaveState& s) { s.CarsToSpawn = 1; },
         [](SaveState& s) { s.CarsToSpawn = 2; }, 1, "CarsToSpawn"},
        {"every car the list can bring is kept", [](SaveState& s) { s.CarsToSpawn = 15; },
         [](SaveState& s) { s.CarsToSpawn = 15; }, 0, ""},
        {"negative star count", [](SaveState& s) { s.starCount = -3; }, [](SaveState& s) { s.starCount = 0; }, 1,
         "star count -3 below zero"},
        {"NaN wait takes the station's new-game wait",
         [](SaveState& s) { s.gasStationDetails[1].waitTime = kNaNF; },
         [](SaveState& s) { s.gasStationDetails[1].waitTime = 5; }, 1, "gasStationDetails[1]: wait time NaN"},
        {"infinite wait too", [](SaveState& s) { s.gasStationDetails[0].waitTime = kInfF; },
         [](SaveState& s) { s.gasStationDetails[0].waitTime = 3; }, 1, "wait time INF"},
        {"zero, negative and tiny waits become one frame",
         [](SaveState& s) {
             // Finite waits that are too short are raised to the shortest one, unlike NaN and
             // infinity, which take the station's new-game wait. 0, -2 and 1e-9 all end at the
             // same value.
             s.gasStationDetails[0].waitTime = 0;
             s.gasStationDetails[1].waitTime = -2;
             s.gasStationDetails.push_back({false, 1, 1, 0, 1e-9f, 60, 800});
         },
         [](SaveState& s) {
             s.gasStationDetails[0].waitTime = s.gasStationDetails[1].waitTime = game::kShortestWaitTime;
             s.gasStationDetails.push_back({false, 1, 1, 0, game::kShortestWaitTime, 60, 800});
         },
         3, "shorter than a frame"},
        {"a record past the content's stations",
         [](SaveState& s) { s.gasStationDetails.resize(6), s.gasStationDetails[5].waitTime = kNaNF; },
         [](SaveState& s) {
             // Empty records: level 0 and no wait, past the stations a NaN wait too.
             s.gasStationDetails.resize(6, {false, 1, 0, 0, game::kShortestWaitTime, 0, 0});
         },
         8, "gasStationDetails[5]: wait time NaN"},
        {"levels and steps below their ranges",
         [](SaveState& s) {
             s.gasStationDetails[0].currLevel = -4;
             s.gasStationDetails[0].stepIndex = -1;
             s.gasStationDetails[0].currStepLvl = -2;
         },
         [](SaveState& s) {
             // Levels count from 1 while both step fields count from 0, so the three lower bounds
             // are not the same.
             s.gasStationDetails[0].currLevel = 1;
             s.gasStationDetails[0].stepIndex = 0;
             s.gasStationDetails[0].currStepLvl = 0;
         },
         3, "level -4 below the first level"},
        {"station amounts are the station check's, which knows their new-game values",
         [](SaveState& s) { s.gasStationDetails[1].earnAmt = -3, s.gasStationDetails[1].upgradeAmt = -1; },
         [](SaveState& s) { s.gasStationDetails[1].earnAmt = -3, s.gasStationDetails[1].upgradeAmt = -1; }, 0, ""},
        {"bought lists keep what names something, once",
         [](SaveState& s) {
             s.stationsUnlocked = {0, 7, -1, 0, 2};
             s.addedUpgradeIndex = {3, 13, 3, -2};
             s.buyItemIndex = {-1, 4, 4};
         },
         [](SaveState& s) {
             // 7 is past the four stations, -1 is below them and the second 0 is a repeat, so
             // three entries go and the rest keep their order. Three dropped upgrades and two
             // dropped items bring the total to 8 lines.
             s.stationsUnlocked = {0, 2};
             s.addedUpgradeIndex = {3};
             s.buyItemIndex = {4};
         },
         8, "stationsUnlocked[1]: 7 names nothing"},
        {"environment items past the shop's list",
         [](SaveState& s) { s.buyItemIndex = {5, 6, -1, 5, 1}; },
         [](SaveState& s) { s.buyItemIndex = {5, 1}; }, 3, "buyItemIndex[1]: 6 names nothing"},
        {"positions below zero",
         [](SaveState& s) { s.currEventIndex = {-3, 5}, s.questionIndex = {-1}, s.lastMaxIndex = -1; },
         [](SaveState& s) { s.currEventIndex = {0, 5}, s.questionIndex = {0}, s.lastMaxIndex = 0; }, 3,
         "currEventIndex[0]: -3"},
        {"negative ticks",
         [](SaveState& s) {
             s.offlineRewardCurrTime = -1;
             // The lowest value of the type has no positive counterpart, so a repair that negated
             // it would overflow.
             s.doubleCoinsEndTicks = LLONG_MIN;
             s.time2xTotalTicks = -5;
         },
         [](SaveState& s) { s.offlineRewardCurrTime = s.doubleCoinsEndTicks = s.time2xTotalTicks = 0; }, 3,
         "doubleCoinsEndTicks"},
        {"times", [](SaveState& s) { s.playTime = kNaNF, s.timer = -1, s.time2xTimer = kInfF; },
         [](SaveState& s) { s.playTime = s.timer = s.time2xTimer = 0; }, 3, "playTime: NaN"},
        {"task progress and goal",
         [](SaveState& s) { s.currEvent[0].minNumber = kNaNF, s.currEvent[0].maxNumber = -kInfF; },
         [](SaveState& s) { s.currEvent[0].minNumber = s.currEvent[0].maxNumber = 0; }, 2,
         "currEvent[0]/maxNumber: -INF"},
        {"vanity records",
         [](SaveState& s) {
             s.stationVanityDeatils[0] = {-1, -2, kNaN, -3, -4};
             // The environment records are a list of their own: five repairs in the station record
             // and one here make the 6 lines.
             s.envVanityDeatils = {{0, 0, -kInf, 0, 0}};
         },
         [](SaveState& s) {
             s.stationVanityDeatils[0] = {0, 0, 0, 0, 0};
             s.envVanityDeatils = {{0, 0, 0, 0, 0}};
         },
         6, "stationVanityDeatils[0]/incomeValue: -4"},
    };
    for (const Case& c : cases) {
        // Damage and expected repair go to separate copies, so one row cannot affect the next.
        SaveState damaged = Sound();
        c.damage(damaged);
        SaveState expected = Sound();
        c.sound(expected);
        platform::MemoryLog log;
        game::ClampToSoundValues(damaged, Limits(), &log);
        EXPECT_EQ(damaged, expected) << c.name;
        EXPECT_EQ(log.lines.size(), c.lines) << c.name << ": " << ::testing::PrintToString(log.lines);
        if (c.lines > 0) {
            EXPECT_TRUE(log.Contains(c.lineSays)) << c.name << ": " << ::testing::PrintToString(log.lines);
        }

        // What comes out is sound: checked again, nothing changes.
        log.Clear();
        // The second run takes the repaired record as input. A repair that landed just outside its
        // own bounds would show up here as a change or a log line.
        game::ClampToSoundValues(damaged, Limits(), &log);
        EXPECT_EQ(damaged, expected) << c.name;
        EXPECT_TRUE(log.lines.empty()) << c.name << ": " << ::testing::PrintToString(log.lines);
    }
}

TEST(SaveStateCheck, ANewGameIsSound) {
    SaveState s;
    platform::MemoryLog log;
    // The defaults have to lie inside the bounds: a new game's 2 cars are exactly the fewest
    // allowed, so that limit is inclusive.
    game::ClampToSoundValues(s, Limits(), &log);
    EXPECT_EQ(s, SaveState{});
    EXPECT_TRUE(log.lines.empty());
}

// Without content there is nothing to hold cars and indexes to but their lower bounds.
TEST(SaveStateCheck, UnknownBoundsAreNotChecked) {
    SaveState s = Sound();
    // Far above what Limits() allows, so these values survive only because no upper bound is
    // given.
    s.CarsToSpawn = 400;
    s.stationsUnlocked = {0, 40};
    s.addedUpgradeIndex = {99};
    s.buyItemIndex = {2, 0, 40};
    const SaveState before = s;
    // Default limits leave the upper bounds unset, and the log may be null.
    game::ClampToSoundValues(s, game::SoundLimits{}, nullptr);
    EXPECT_EQ(s, before);
}

TEST(SaveStateCheck, AFloodOfBrokenRecordsLogsAFewLines) {
    SaveState s;
    // Default records have level 0 and no wait, so each needs two repairs, about 100000 in all.
    s.gasStationDetails.resize(50000);
    platform::MemoryLog log;
    game::ClampToSoundValues(s, Limits(), &log);
    // The last record is repaired as well: the cap applies to the log lines, not to the repairs.
    EXPECT_EQ(s.gasStationDetails[49999].currLevel, 1);
    // The bound leaves room for the line that says there were more values.
    EXPECT_LE(log.lines.size(), 21u);
    EXPECT_TRUE(log.Contains("more values")) << ::testing::PrintToString(log.lines);
}

// The bounds come from the content the game plays: a game that has bought every station,
// every entry of the upgrade list and every environment item holds only sound values, and
// the most cars it has are the most the check allows.
struct SaveStateCheckInPlay : ProgressionFixture {};

TEST_F(SaveStateCheckInPlay, AGameThatBoughtEverythingIsSound) {
    // Has to be set before OpenGame, which starts from the game this function fills in. The
    // amounts are there to pay for all the purchases below.
    savedGame = [](SaveState& s) {
        s.totalCoins = 1e12;
        s.totalDiamonds = 1000;
        s.starCount = 100;
    };
    OpenGame();
    for (const auto& st : registry().stations) {
        auto& unlocked = state().stationsUnlocked;
        // Adding a station twice would create a duplicate, which the check drops with a log line,
        // and the test would then fail for a reason of its own making.
        if (std::find(unlocked.begin(), unlocked.end(), st->stationIndex) == unlocked.end()) {
            unlocked.push_back(st->stationIndex);
        }
    }
    // The stations were added to the record directly, so it is saved first and the restart then
    // begins from a game that has them all.
    game::SaveManager::Instance->UpdateState();
    Restart();
    for (const auto& entry : hud().upgradeList) {
        ASSERT_TRUE(entry->IsOpen());
        entry->OnClickUpgrade();
    }
    for (const auto& item : game::BuyingManager::instance->buyableItems) item->OnClickBuyItem();
    ASSERT_TRUE(TapStation(0));
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(TapUpgrade(0));
    Run(30);

    // Taken from the store rather than from memory, so the check sees what a later start would
    // load.
    const SaveState played = *game::SaveHelper::Deserialize(*store.Get("RoadsideSave"));
    // If a purchase had been refused, the record would still be sound but would say nothing about
    // the upper bounds. These two sizes rule that out.
    ASSERT_EQ(played.addedUpgradeIndex.size(), hud().upgradeList.size());
    ASSERT_EQ(played.buyItemIndex.size(), game::BuyingManager::instance->buyableItems.size());
    platform::MemoryLog checkLog;
    SaveState checked = played;
    // Called without limits, so the bounds are taken from the content.
    game::ClampToSoundValues(checked, &checkLog);
    EXPECT_EQ(checked, played);
    EXPECT_TRUE(checkLog.lines.empty()) << ::testing::PrintToString(checkLog.lines);

    SaveState tooMany = played;
    // With everything bought, the cut value must equal the cars actually reached. The unchanged
    // record above shows the bound is not too low, and this shows it is not too high.
    tooMany.CarsToSpawn = INT_MAX;
    game::ClampToSoundValues(tooMany, nullptr);
    EXPECT_EQ(tooMany.CarsToSpawn, played.CarsToSpawn);
    // Makes sure the upgrades did add cars; otherwise the equality above would merely compare with
    // a new game's count.
    EXPECT_GT(played.CarsToSpawn, SaveState{}.CarsToSpawn);
}

}  // namespace

TEST_F(SaveStateCheckInPlay, AStoredGameWithImpossibleValuesLoadsPlayable) {
    // One value beyond each end of the allowed range, so both the upper and the lower bound are
    // exercised through a real load.
    for (const int cars : {INT_MAX, -5}) {
        SCOPED_TRACE(cars);
        // A new runtime for each round, so the second damaged save is loaded from the start and
        // not into the game the first round left running.
        rt = std::make_unique<engine::Runtime>();
        // Captures the count by value, because the function is kept in the fixture and called
        // later, from OpenGame.
        savedGame = [cars](game::SaveState& s) {
            s.totalCoins = std::numeric_limits<double>::quiet_NaN();
            s.totalDiamonds = -1e300;
            s.CarsToSpawn = cars;
            s.stationsUnlocked = {0};
            s.gasStationDetails.push_back({false, 3, 3, 0, std::numeric_limits<float>::quiet_NaN(), 12, 40});
        };
        OpenGame();
        // Every car the upgrade list of the content can bring, and no more.
        const int mostCars = game::SoundLimitsOfContent().mostCars.value_or(0);
        EXPECT_EQ(state().totalCoins, 0);
        EXPECT_EQ(state().totalDiamonds, 0);
        EXPECT_GE(state().CarsToSpawn, game::SaveState().CarsToSpawn);
        // If the content gave no bound, mostCars would be 0 and this would fail, since at least a
        // new game's cars are present.
        EXPECT_LE(state().CarsToSpawn, mostCars);
        EXPECT_TRUE(std::isfinite(state().gasStationDetails[0].waitTime));
        EXPECT_TRUE(log.Contains("totalCoins"));
        // Values inside their bounds are not enough: a minute of play has to serve cars and earn
        // coins, starting from the total that was reset to 0.
        Run(60);
        EXPECT_GT(slot(0, 0).carsServed, 0) << "the station serves cars";
        EXPECT_GT(state().totalCoins, 0);
        // Cars on their way out still count until they are gone: a few more than that.
        EXPECT_LE(game::CarMovement::InPlay().size(), static_cast<size_t>(mostCars + 5));
    }
}
