/*
 * Checks the repair of saved station records at two levels: on bare records with a small set of
 * steps, and through the real scene opening a hand-written save. The record functions change their
 * argument in place and return text about the change, so the tests compare both. A table drives
 * the impossible values, and a simulated climb from the first level to the top checks that records
 * from play pass untouched. The scene tests fill savedGame before OpenGame, then compare the game
 * state, the station's component, the log and the stored save.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "game/SiteFixture.h"
#include "game/scene/Content.h"
#include "game/stations/StationRecordCheck.h"

namespace game {
// Readable failures for records.
void PrintTo(const GasStationDetails& r, std::ostream* os) {
    *os << "{maxed " << r.isMaxed << ", level " << r.currLevel << ", step level " << r.currStepLvl
        << ", step index " << r.stepIndex << ", wait " << r.waitTime << ", earn " << r.earnAmt
        << ", price " << r.upgradeAmt << "}";
}
}  // namespace game

namespace {

using game::GasStationDetails;
using game::SanitizeStationRecord;

// The stations' steps in the shipped content: stars at levels 10, 25 and 50.
const std::vector<int> kSteps{10, 15, 25};
// Fields: maxed, level, step level, step index, wait time, earning, price.
const GasStationDetails kFresh{false, 1, 1, 0, 3.0f, 10, 40};

// NaN goes into the wait time and infinity into the earning. NaN compares false with every number,
// so a plain test for "zero or less" would let it through.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One row of the repair table. The name also becomes part of the test's name, so it must be unique
// and made of letters, digits or underscores.
struct RecordCase {
    const char* name;
    GasStationDetails saved;
    GasStationDetails repaired;
    // Zero means the record must be kept as it is, and then lineSays is not looked at. The count
    // is exact, so a repair that reports an extra line fails too.
    size_t lineCount;
    const char* lineSays;  // a part of one of the lines
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside RecordCase.
void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << c.name;
}

class RecordRepair : public ::testing::TestWithParam<RecordCase> {};

// Where a repaired row follows the level, the level is spread over the steps 10, 15 and 25. Level
// 12 is 10 + 2, so step index 1 and step level 2; level 30 is 10 + 15 + 5, so step index 2 and
// step level 5. At 50 all steps are used up, which gives step index 3 and step level 0.
TEST_P(RecordRepair, ImpossibleValuesChangeAsLittleAsTheyMust) {
    const RecordCase& c = GetParam();
    // The parameter is const and the call edits its record in place, so it gets a copy.
    GasStationDetails r = c.saved;
    std::vector<std::string> lines = SanitizeStationRecord(r, kSteps, kFresh);
    EXPECT_EQ(r, c.repaired);
    ASSERT_EQ(lines.size(), c.lineCount) << ::testing::PrintToString(lines);
    if (c.lineCount > 0) {
        // The search runs over the whole printed list, so the expected part may stand in any of
        // the lines.
        EXPECT_NE(::testing::PrintToString(lines).find(c.lineSays), std::string::npos)
            << ::testing::PrintToString(lines);
    }
    // What comes out is sound: checked again, nothing changes.
    GasStationDetails again = r;
    EXPECT_TRUE(SanitizeStationRecord(again, kSteps, kFresh).empty());
    EXPECT_EQ(again, r);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    StationRecordCheck, RecordRepair,
    ::testing::Values(
        // name, saved record, repaired record, number of lines, part of a line
        RecordCase{"SoundRecordIsKept",                     {false, 12, 2, 1, 1.5f, 25, 90},
                                                            {false, 12, 2, 1, 1.5f, 25, 90},    0, ""},
        RecordCase{"LevelAboveTheTopBecomesTheMaxedTop",    {false, 999, 4, 1, 3, 10, 40},
                                                            {true, 50, 0, 3, 3, 10, 40},        3, "level 999 above the top level 50, set to 50"},
        RecordCase{"LevelBelowOneStartsOver",               {false, -4, 0, 0, 3, 10, 40},
                                                            {false, 1, 1, 0, 3, 10, 40},        2, "level -4 below the first level, set to 1"},
        RecordCase{"NegativePriceTakesTheNewGamePrice",     {false, 12, 2, 1, 3, 20, -5},
                                                            {false, 12, 2, 1, 3, 20, 40},       1, "upgrade price -5 not a positive amount, set to 40"},
        RecordCase{"ZeroPriceWouldMakeLevelsFree",          {false, 12, 2, 1, 3, 20, 0},
                                                            {false, 12, 2, 1, 3, 20, 40},       1, "upgrade price 0 "},
        RecordCase{"PriceBeyondSinglePrecision",            {false, 12, 2, 1, 3, 20, 1e300},
                                                            {false, 12, 2, 1, 3, 20, 40},       1, "upgrade price 1E+300"},
        RecordCase{"InfiniteEarningTakesTheNewGameEarning", {false, 12, 2, 1, 3, kInf, 90},
                                                            {false, 12, 2, 1, 3, 10, 90},       1, "earning INF not a positive amount, set to 10"},
        RecordCase{"NaNWaitTimeTakesTheNewGameTime",        {false, 12, 2, 1, kNaN, 20, 90},
                                                            {false, 12, 2, 1, 3, 20, 90},       1, "wait time NaN not a positive time, set to 3"},
        RecordCase{"ZeroWaitTime",                          {false, 12, 2, 1, 0, 20, 90},
                                                            {false, 12, 2, 1, 3, 20, 90},       1, "wait time 0 "},
        RecordCase{"StepIndexPastTheStepsFollowsTheLevel",  {false, 12, 2, 42, 3, 10, 40},
                                                            {false, 12, 2, 1, 3, 10, 40},       1, "step index 42 outside the 3 steps"},
        RecordCase{"NegativeStepIndexFollowsTheLevel",      {false, 30, 5, -1, 3, 10, 40},
                                                            {false, 30, 5, 2, 3, 10, 40},       1, "step index -1 outside the 3 steps"},
        RecordCase{"StepLevelPastItsStepFollowsTheLevel",   {false, 12, 17, 1, 3, 10, 40},
                                                            {false, 12, 2, 1, 3, 10, 40},       1, "step level 17 outside its step of 15"},
        RecordCase{"StarsAheadOfTheLevelFollowTheLevel",    {false, 12, 5, 2, 3, 10, 40},
                                                            {false, 12, 2, 1, 3, 10, 40},       1, "step index 2 and step level 5 do not match level 12"},
        RecordCase{"EveryStarBelowTheTopFollowsTheLevel",   {false, 30, 0, 3, 3, 10, 40},
                                                            {false, 30, 5, 2, 3, 10, 40},       1, "on a station not maxed"},
        RecordCase{"MaxedBelowTheTopCanBeBoughtOnAgain",    {true, 15, 0, 3, 3, 10, 40},
                                                            {false, 15, 5, 1, 3, 10, 40},       2, "maxed at level 15 below the top level 50, no longer maxed"},
        RecordCase{"TheTopIsMaxed",                         {false, 50, 0, 3, 3, 10, 40},
                                                            {true, 50, 0, 3, 3, 10, 40},        1, "at the top level 50 but not maxed, marked maxed"}),
    [](const ::testing::TestParamInfo<RecordCase>& c) { return std::string(c.param.name); });
// clang-format on

// Every record play can produce is left alone, whichever buy takes a finished step's star:
// the one that finishes the step, or the next one.
TEST(StationRecordCheck, EveryRecordPlayReachesIsKept) {
    // A finished step can be written in two ways: level 10 is step level 10 at index 0 until its
    // star is taken, and step level 0 at index 1 afterwards. Both must pass, so the climb runs
    // once for each.
    for (bool starOnNextBuy : {false, true}) {
        SCOPED_TRACE(starOnNextBuy ? "star on the next buy" : "star on the finishing buy");
        GasStationDetails r = kFresh;
        // Holds r by reference, so each call sees the record as it stands by then, but checks a
        // copy, so that a wrong repair cannot steer the rest of the climb.
        auto expectKept = [&] {
            GasStationDetails checked = r;
            std::vector<std::string> lines = SanitizeStationRecord(checked, kSteps, kFresh);
            EXPECT_TRUE(lines.empty())
                << ::testing::PrintToString(r) << ": " << ::testing::PrintToString(lines);
            EXPECT_EQ(checked, r);
        };
        expectKept();
        while (!r.isMaxed) {
            // The index stays within kSteps: it reaches 3 only on the buy that also reaches level
            // 50, and that buy ends the loop.
            auto takeStar = [&] {
                if (r.currStepLvl == kSteps[static_cast<size_t>(r.stepIndex)]) {
                    r.currStepLvl = 0;
                    ++r.stepIndex;
                }
            };
            if (starOnNextBuy) takeStar();
            ++r.currLevel;
            ++r.currStepLvl;
            // The 49 buys take the price from 40 to about 2.2 million and the wait time from 3
            // down to about 5e-15. That is tiny but above zero, so a check with a minimum wait
            // time would fail here.
            r.upgradeAmt *= 1.25;
            r.earnAmt *= 1.15;
            r.waitTime *= 0.5f;  // the wait-time upgrade can halve it again and again
            if (!starOnNextBuy) takeStar();
            // The top is 10 + 15 + 25. When stars wait for the next buy there is none after this
            // one, so the last record is maxed with step index 2 and step level 25, and that must
            // be kept as well.
            if (r.currLevel == 50) r.isMaxed = true;
            expectKept();
        }
        EXPECT_EQ(r.currLevel, 50);
    }
}

// Content with no steps has no top and nothing to index; the record still comes out usable.
TEST(StationRecordCheck, NoStepsLeavesTheLevelAndClampsTheIndexes) {
    // Level 7 and the maxed flag stay, as there is no top to hold them against. Four fields
    // change: the step level -3 and step index 5 become 0, and the NaN wait time and the earning
    // -1 take the new game's 3 and 10.
    GasStationDetails r{true, 7, -3, 5, kNaN, -1, 40};
    std::vector<std::string> lines = SanitizeStationRecord(r, {}, kFresh);
    EXPECT_EQ(r, (GasStationDetails{true, 7, 0, 0, 3, 10, 40}));
    EXPECT_EQ(lines.size(), 4u) << ::testing::PrintToString(lines);
}

// An empty string means nothing changed. The function gets no number of steps or stations, so a
// count as high as 40 is kept.
TEST(StationRecordCheck, OnlyANegativeStarCountChanges) {
    int stars = -3;
    EXPECT_EQ(game::SanitizeStarCount(stars), "star count -3 below zero, set to 0");
    EXPECT_EQ(stars, 0);
    for (int kept : {0, 4, 40}) {
        stars = kept;
        EXPECT_EQ(game::SanitizeStarCount(stars), "");
        EXPECT_EQ(stars, kept);
    }
}

// The real scene opening saves written by hand.
struct StationRecordLoad : SiteFixture {};

TEST_F(StationRecordLoad, ImpossibleRecordOpensRepairedAndLogged) {
    savedGame = [](game::SaveState& s) {
        s.stationsUnlocked = {0};
        s.starCount = -2;
        // The level, step index and price are impossible, while the wait time 3 and the earning 10
        // are sound and must survive the repair.
        s.gasStationDetails = {{false, 9999, 3, 42, 3.0f, 10, -5}};
    };
    OpenGame();
    Run(2);

    // The repaired values follow the scene's station: its top level and starting price.
    game::UpgradeStations& up = *station(0).upgradeStation;
    // The expected values are read from the scene and the content, so the test still holds when
    // steps or prices change there.
    const int top = static_cast<int>(up.SumOfSteps());
    const int steps = static_cast<int>(up.maxLevelSteps.size());
    const double price = game::LoadContent("stations")["stations"][0].value("upgradePrice", 0.0);
    const GasStationDetails& r = state().gasStationDetails[0];
    EXPECT_EQ(r, (GasStationDetails{true, top, 0, steps, 3.0f, 10, price}));
    EXPECT_EQ(state().starCount, 0);
    // The component has its own fields for these values, so a correct state alone would not show
    // that the station works with the repaired numbers.
    EXPECT_EQ(up.curLevel, top);
    EXPECT_EQ(up.upgradeAmt, price);
    EXPECT_EQ(up.earnAmt, 10);
    EXPECT_EQ(up.waitTime, 3.0f);

    // Each repair is logged once, under its station; the records added for the stations the
    // save did not have need none.
    EXPECT_EQ(log.Count("station 0: level 9999 above the top level " + std::to_string(top)), 1u);
    EXPECT_EQ(log.Count("station 0: upgrade price -5"), 1u);
    EXPECT_EQ(log.Count("station 0: step index 42"), 1u);
    EXPECT_EQ(log.Count("star count -2"), 1u);
    EXPECT_EQ(log.Count("station 1:"), 0u);

    // Read back from the store, because a repair held only in memory would pass the checks above.
    auto saved = game::SaveHelper::Deserialize(store.values["RoadsideSave"]);
    ASSERT_TRUE(saved);
    ASSERT_GE(saved->gasStationDetails.size(), 1u);
    EXPECT_EQ(saved->gasStationDetails[0], r) << "the repair is saved";
    EXPECT_EQ(saved->starCount, 0);
}

TEST_F(StationRecordLoad, SoundRecordOpensAsSaved) {
    // Two levels into the second step of the scene's first station.
    const int firstStep = game::LoadContent("stations")["stations"][0]["maxLevelSteps"][0].get<int>();
    // With a first step of 10 this is level 12. It counts on a second step of at least two levels;
    // in a shorter one the step level would be out of range.
    const GasStationDetails record{false, firstStep + 2, 2, 1, 1.5f, 25, 90};
    savedGame = [&](game::SaveState& s) {
        s.stationsUnlocked = {0};
        s.gasStationDetails = {record};
    };
    OpenGame();

    // Checked right after opening, with no Run between, so that play has no time to change the
    // record.
    EXPECT_EQ(state().gasStationDetails[0], record);
    EXPECT_EQ(log.Count("station 0:"), 0u);
    game::UpgradeStations& up = *station(0).upgradeStation;
    EXPECT_EQ(up.curLevel, firstStep + 2);
    EXPECT_EQ(up.upgradeAmt, 90);
    EXPECT_EQ(up.waitTime, 1.5f);
}

}  // namespace

// A new last step raises the top, so a record maxed at the old top is now below it. With steps 10,
// 15 and 25 the older content ended at level 25 with 2 stars, and step index 2 with step level 0
// is then the start of the added step.
TEST_F(StationRecordLoad, AStationFinishedBeforeAStepWasAddedLevelsOnIntoIt) {
    // A save from content without the last step, its first station at that content's top.
    const std::vector<int> steps = game::LoadContent("stations")["stations"][0]["maxLevelSteps"].get<std::vector<int>>();
    // With a single step the older content would have had no steps, and so no top to finish at.
    ASSERT_GE(steps.size(), 2u);
    int oldTop = 0;
    for (size_t k = 0; k + 1 < steps.size(); ++k) oldTop += steps[k];
    const int oldSteps = static_cast<int>(steps.size()) - 1;
    savedGame = [&](game::SaveState& s) {
        s.stationsUnlocked = {0};
        s.starCount = oldSteps;
        // Well above the price of 90, so a disabled button at the end could not be put down to a
        // lack of coins.
        s.totalCoins = 1000;
        s.gasStationDetails = {{true, oldTop, 0, oldSteps, 1.5f, 25, 90}};
    };
    OpenGame();
    Run(1);

    // Only the maxed flag differs from the save; the wait time, earning and price the player had
    // reached stay.
    EXPECT_EQ(state().gasStationDetails[0], (GasStationDetails{false, oldTop, 0, oldSteps, 1.5f, 25, 90}));
    EXPECT_EQ(state().starCount, oldSteps);
    game::UpgradeStations& up = *station(0).upgradeStation;
    EXPECT_FALSE(up.isMax);
    EXPECT_TRUE(up.upgradeBtn->IsInteractable()) << "the next level is for sale";
}
