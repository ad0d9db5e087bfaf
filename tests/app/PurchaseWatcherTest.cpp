/*
 * Tests how purchases are worked out from the game's state instead of being reported by it. A
 * PurchaseLedger is shown one PurchaseSnapshot after another, compares each with the one before,
 * and turns the differences into purchases, spending, station times and the longest wait with
 * nothing affordable. Most tests edit a small made-up site between calls to Observe. The scene
 * test lets a PurchaseWatcher look at a live game after each frame, and the last one runs the
 * built binary and checks the keys of its JSON summary.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "app/PurchaseWatcher.h"
#include "game/SiteFixture.h"
#include "game/stations/TapOnLocked.h"

namespace {

namespace fs = std::filesystem;
using app::PurchaseLedger;
using app::PurchaseSnapshot;

// A small site: the first station working, a second one for sale, one list entry each for
// no station and for the second station.
PurchaseSnapshot Site() {
    // Tests change this site by field name, but it is filled in by position. A record starts with
    // its level and ends with the price of the next one. A station has its index, unlocked,
    // revealed, unlock price, below its top level, level price and price growth, where 0.25 takes
    // 40 to 50. A list entry has its index, price, station if it has one, and whether that station
    // is unlocked.
    PurchaseSnapshot s;
    s.ready = true;
    s.stationsUnlocked = {0};
    s.records = {{1, 0, 40}, {1, 0, 250}};
    s.stations = {{0, true, true, 0.0, true, 40, 0.25f}, {1, false, true, 600.0, true, 250, 0.25f}};
    s.entries = {{0, 300, std::nullopt, true}, {1, 900, 1, false}};
    return s;
}

}  // namespace

// Each step changes the snapshot and looks again, so every purchase carries the time of the look
// that first showed it.
TEST(PurchaseLedgerTest, ChangesBetweenLooksBecomePurchasesAtTheEarlierPrices) {
    PurchaseLedger ledger;
    PurchaseSnapshot s = Site();
    // The first look only sets the starting point; the level and the station already there are not
    // purchases.
    ledger.Observe(s, 1.0);

    s.records[0] = {2, 0, 50};  // one level: the record's price before it is what was paid
    s.coins = 10;
    ledger.Observe(s, 2.0);

    s.stationsUnlocked.push_back(1);
    s.stations[1].unlockPrice = 999;  // what the station costs afterwards does not matter
    ledger.Observe(s, 3.0);

    // Entry 1 is added before entry 0, and the purchases must keep that order: 900, then 300.
    s.addedUpgradeIndex.push_back(1);
    s.addedUpgradeIndex.push_back(0);
    ledger.Observe(s, 4.0);

    // Three levels in one frame: only the first price is seen, the rest follow the growth
    // rule (50 -> 62.5 rounds half to even -> 62).
    s.records[0] = {5, 0, 0};
    ledger.Observe(s, 5.0);

    // Going from level 2 to 5 makes three purchases at 5.0. After 50 and 62 comes 62 * 1.25 =
    // 77.5, which rounds half to even to 78. The record's new price of 0 plays no part.
    const std::vector<app::Purchase> expected = {
        {2.0, "level", 0, 40.0},   {3.0, "station", 1, 600.0}, {4.0, "listEntry", 1, 900.0},
        {4.0, "listEntry", std::nullopt, 300.0}, {5.0, "level", 0, 50.0}, {5.0, "level", 0, 62.0},
        {5.0, "level", 0, 78.0},
    };
    ASSERT_EQ(ledger.purchases().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const app::Purchase& p = ledger.purchases()[i];
        EXPECT_EQ(p.t, expected[i].t) << i;
        EXPECT_EQ(p.what, expected[i].what) << i;
        EXPECT_EQ(p.station, expected[i].station) << i;
        EXPECT_EQ(p.price, expected[i].price) << i;
    }
    EXPECT_EQ(ledger.coinsSpent(), 40 + 600 + 900 + 300 + 50 + 62 + 78);
    // Station 0 was there at the first look, so its time is 0, not the 1.0 of that look.
    EXPECT_EQ(ledger.stationsBoughtAt(), (std::vector<std::optional<double>>{0.0, 3.0}));
}

TEST(PurchaseLedgerTest, ChangesThatAreNotPurchasesAreNotCounted) {
    struct Case {
        const char* what;
        std::function<void(PurchaseSnapshot&)> change;
    };
    // The three resets and the scene that is not set up each come with a change that would count
    // as a purchase by itself, such as a newly unlocked station. The whole look has to be
    // discarded, not just the part that went backwards.
    const std::vector<Case> cases = {
        {"a locked station's record set up", [](auto& s) { s.records[1].level = 2; }},
        {"a record added for a new station", [](auto& s) { s.records.push_back({1, 0, 10}); }},
        {"a reset: levels go back", [](auto& s) { s.records[0].level = 1, s.stationsUnlocked.push_back(1); }},
        {"a reset: the unlocked list starts over", [](auto& s) { s.stationsUnlocked = {1}; }},
        {"a reset: bought entries forgotten", [](auto& s) { s.addedUpgradeIndex.clear(), s.records[0].level = 4; }},
        {"the scene not set up yet", [](auto& s) { s.ready = false, s.stationsUnlocked.push_back(1); }},
        {"coins, stars and prices moving", [](auto& s) { s.coins = 1e6, s.records[0].levelPrice = 1, s.starCount = 2; }},
    };
    for (const auto& c : cases) {
        PurchaseLedger ledger;
        PurchaseSnapshot s = Site();
        // The site starts at level 3 with one entry bought, so that a reset has something to lose.
        s.records[0].level = 3;
        s.addedUpgradeIndex = {0};
        ledger.Observe(s, 1.0);
        c.change(s);
        ledger.Observe(s, 2.0);
        EXPECT_TRUE(ledger.purchases().empty()) << c.what;
        EXPECT_EQ(ledger.coinsSpent(), 0) << c.what;
    }
}

// Looks taken before the scene is ready must not become the starting point, or the first station
// would seem to be bought when it appears. The first star keeps the time of the look that showed
// it, and a second star does not move it.
TEST(PurchaseLedgerTest, FirstLookIsTheStartAndTheFirstStarIsTimed) {
    PurchaseLedger ledger;
    PurchaseSnapshot s = Site();
    s.ready = false;
    s.stationsUnlocked.clear();  // the registry puts the first station in when it starts
    ledger.Observe(s, 0.5);
    s = Site();
    ledger.Observe(s, 0.6);
    ledger.Observe(s, 30.0);
    EXPECT_FALSE(ledger.firstStarAt());
    s.starCount = 1;
    ledger.Observe(s, 31.0);
    s.starCount = 2;
    ledger.Observe(s, 40.0);
    EXPECT_EQ(ledger.firstStarAt(), 31.0);
    EXPECT_TRUE(ledger.purchases().empty());
    EXPECT_EQ(ledger.stationsBoughtAt(), (std::vector<std::optional<double>>{0.0, std::nullopt}));

    PurchaseLedger resumed;  // a save that already has a star and two stations
    // What a save brings along is dated 0, not 5.0, when it was first seen. The times are listed
    // by station index, whatever the order of unlocking.
    s.stationsUnlocked = {1, 0};
    resumed.Observe(s, 5.0);
    EXPECT_EQ(resumed.firstStarAt(), 0.0);
    EXPECT_EQ(resumed.stationsBoughtAt(), (std::vector<std::optional<double>>{0.0, 0.0}));
}

// One row shows that the list of unlocked stations counts as well as the station's own flag: once
// station 1 is in the list it is not for sale, even though its flag still says locked.
TEST(PurchaseLedgerTest, OnlyOpenCandidatesCountAsAffordable) {
    struct Case {
        const char* what;
        std::function<void(PurchaseSnapshot&)> change;  // on a site where nothing is covered
        bool affordable;
    };
    const std::vector<Case> cases = {
        {"nothing covered", [](auto&) {}, false},
        {"the next level, exactly covered", [](auto& s) { s.stations[0].levelPrice = 100; }, true},
        {"a station at its top sells no level", [](auto& s) { s.stations[0].levelPrice = 50, s.stations[0].belowMax = false; },
         false},
        {"a locked station sells no level", [](auto& s) { s.stations[0].levelPrice = 50, s.stations[0].unlocked = false; },
         false},
        {"a revealed station for sale", [](auto& s) { s.stations[1].unlockPrice = 100; }, true},
        {"a hidden station is not for sale", [](auto& s) { s.stations[1].unlockPrice = 50, s.stations[1].revealed = false; },
         false},
        {"a station paid for is not for sale again",
         [](auto& s) { s.stations[1].unlockPrice = 50, s.stationsUnlocked.push_back(1); }, false},
        {"an open entry of no station", [](auto& s) { s.entries[0].price = 100; }, true},
        {"a bought entry", [](auto& s) { s.entries[0].price = 50, s.addedUpgradeIndex = {0}; }, false},
        {"an entry of a locked station", [](auto& s) { s.entries[1].price = 50; }, false},
        {"an entry of a working station", [](auto& s) { s.entries[1].price = 50, s.entries[1].stationUnlocked = true; },
         true},
    };
    for (const auto& c : cases) {
        PurchaseSnapshot s = Site();
        // With 100 coins and every price at a billion nothing is affordable, so a true result can
        // come only from the row's own change. A price equal to the coins counts as covered.
        s.coins = 100;
        s.stations[0].levelPrice = s.stations[1].levelPrice = 1e9;
        s.stations[1].unlockPrice = 1e9;
        for (auto& e : s.entries) e.price = 1e9;
        c.change(s);
        EXPECT_EQ(PurchaseLedger::SomethingAffordable(s), c.affordable) << c.what;
    }
}

// A spell starts at a look where nothing is affordable and ends at the first look where something
// is. The limit is 7200 s, so a spell from 7000 to 7300 counts as 200.
TEST(PurchaseLedgerTest, LongestWaitIsTheLongestDrySpellInTheFirstTwoHours) {
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> looks;  // (game seconds, coins)
        double end;
        double longest;
    };
    // The cheapest candidate costs 40 coins.
    const std::vector<Case> cases = {
        {"never short", {{2, 40}, {100, 50}}, 200, 0},
        {"counted from the first look, not from the start", {{50, 0}, {70, 40}}, 100, 20},
        {"the longest of two spells", {{2, 0}, {12, 40}, {20, 0}, {50, 45}, {60, 0}, {65, 40}}, 100, 30},
        {"still waiting at the end", {{2, 40}, {10, 0}, {50, 0}}, 90, 80},
        {"cut at two hours", {{7000, 0}, {7300, 50}}, 8000, 200},
        {"after two hours it does not count", {{2, 40}, {7201, 0}}, 9000, 0},
    };
    for (const auto& c : cases) {
        PurchaseLedger ledger;
        PurchaseSnapshot s = Site();
        // Without list entries and with the second station hidden, the first station's level at 40
        // coins is the only candidate.
        s.entries.clear();
        s.stations[1].revealed = false;
        for (auto [t, coins] : c.looks) {
            s.coins = coins;
            ledger.Observe(s, t);
        }
        // Closes a spell that is still open: short of coins since 10 and finished at 90 gives 80.
        ledger.Finish(c.end);
        EXPECT_DOUBLE_EQ(ledger.longestWaitSeconds(), c.longest) << c.what;
    }
}

// The live game read through the real purchase handlers, as the buttons call them.
struct PurchaseWatcherSceneTest : SiteFixture {
    app::PurchaseWatcher watcher;
    // The watcher looks after every single frame, so a purchase is dated with the game time of the
    // frame that follows it.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            Frame();
            watcher.AfterFrame(rt->time.time);
        }
    }
};

TEST_F(PurchaseWatcherSceneTest, SeesLevelAndStationPurchasesMadeInTheGame) {
    savedGame = [](game::SaveState& s) {
        s.totalCoins = 5000;
        s.starCount = 1;  // reveals the second station
    };
    OpenGame();
    // The watcher needs a look at the state before the purchases, both as a starting point and for
    // the prices.
    Step(3);
    ASSERT_TRUE(watcher.ledger().purchases().empty());
    // Both prices are read before buying, as the ledger charges what it saw before the change.
    const double levelPrice = state().gasStationDetails[0].upgradeAmt;
    const auto* locked = station(1).lockedGo->GetComponent<game::TapOnLocked>();
    ASSERT_NE(locked, nullptr);
    const double stationPrice = locked->unlockAmt;

    station(0).upgradeStation->UpgradeStationValue();
    // A frame between the two purchases gives each its own look, and so its own time.
    Step();
    const double levelAt = rt->time.time;
    station(1).lockedGo->GetComponent<game::TapOnLocked>()->OnClickBuyStation();
    Step();
    const double stationAt = rt->time.time;
    // Guards against false purchases: the station's start changes the state for a while, yet the
    // count below must stay at two.
    Step(60);  // the station starts working; nothing else is bought

    const auto& bought = watcher.ledger().purchases();
    ASSERT_EQ(bought.size(), 2u);
    EXPECT_EQ(bought[0].what, "level");
    EXPECT_EQ(bought[0].station, 0);
    EXPECT_EQ(bought[0].price, levelPrice);
    EXPECT_EQ(bought[0].t, levelAt);
    EXPECT_EQ(bought[1].what, "station");
    EXPECT_EQ(bought[1].station, station(1).stationIndex);
    EXPECT_EQ(bought[1].price, stationPrice);
    EXPECT_EQ(watcher.ledger().coinsSpent(), levelPrice + stationPrice);
    ASSERT_GE(watcher.ledger().stationsBoughtAt().size(), 2u);
    EXPECT_EQ(watcher.ledger().stationsBoughtAt()[0], 0.0);
    EXPECT_EQ(watcher.ledger().stationsBoughtAt()[1], stationAt);
    EXPECT_EQ(watcher.ledger().firstStarAt(), 0.0) << "the star came with the save";
}

// Just over a minute, so that the summary has one timeline entry to look at.
TEST(PurchaseWatcherRunTest, HeadlessSummaryCarriesThePurchaseKeys) {
    // The binary is run directly, with its summary caught in a file and its standard error thrown
    // away, so that log lines cannot spoil the JSON.
    fs::path dir = fs::temp_directory_path() / ("roadside-purchases-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path out = dir / "out", db = dir / "store.db";
    pid_t pid = fork();
    if (pid == 0) {
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(o, 1);
        dup2(devnull, 2);
        // The argument list of execl is variadic, so the closing null needs the cast to be passed
        // as a pointer.
        execl(ROADSIDE_BINARY, ROADSIDE_BINARY, "--headless", "--game-seconds", "61", "--store", db.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int ws = 0;
    ASSERT_EQ(waitpid(pid, &ws, 0), pid);
    ASSERT_TRUE(WIFEXITED(ws));
    EXPECT_EQ(WEXITSTATUS(ws), 0);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    // The text is already in memory, so the directory can go before a failed assertion leaves the
    // test early.
    fs::remove_all(dir);
    auto j = nlohmann::json::parse(text.str());

    ASSERT_TRUE(j["purchases"].is_array());
    // The run has no --autoplay, so this list may well be empty; the loop checks the form of
    // whatever is there.
    for (const auto& p : j["purchases"]) {
        EXPECT_TRUE(p["t"].is_number());
        EXPECT_TRUE(p["what"] == "level" || p["what"] == "station" || p["what"] == "listEntry");
        EXPECT_TRUE(p["station"].is_number_integer() || p["station"].is_null());
        EXPECT_TRUE(p["price"].is_number());
    }
    EXPECT_TRUE(j["coinsSpent"].is_number());
    EXPECT_TRUE(j["firstStarAt"].is_number() || j["firstStarAt"].is_null());
    EXPECT_TRUE(j["longestWaitSeconds"].is_number());

    ASSERT_TRUE(j["stations"].is_array());
    ASSERT_FALSE(j["stations"].empty());
    ASSERT_EQ(j["stationsBoughtAt"].size(), j["stations"].size()) << "both are per station";
    EXPECT_EQ(j["stationsBoughtAt"][0], 0.0) << "the first station is there from the start";
    // Null stands for a station that was not bought during the run.
    for (const auto& at : j["stationsBoughtAt"]) EXPECT_TRUE(at.is_number() || at.is_null());
    for (const auto& st : j["stations"]) {
        EXPECT_TRUE(st["level"].is_number_integer());
        EXPECT_TRUE(st["stars"].is_number_integer());
    }
    EXPECT_EQ(j["stations"][0]["level"], 1);

    ASSERT_FALSE(j["timeline"].empty()) << "a minute in, one timeline entry";
    for (const auto& minute : j["timeline"]) {
        EXPECT_TRUE(minute["coinsSpent"].is_number());
        EXPECT_TRUE(minute["stars"].is_number_integer());
    }
}
