/*
 * Follows the two task cards from catalogue to reward: which task a card takes, how play moves its
 * count, how the reward is paid and saved, and what a restart or a damaged save does to it. Most
 * tests run on a five-entry catalogue, which SetUp writes into a temporary copy of the content
 * folder before the game opens. Finish completes a card and Claim taps its button, after which the
 * card takes the entry after lastMaxIndex. The saved currEventIndex, currEvent and lastMaxIndex
 * carry this over a restart. The last tests check the game's own catalogue and the text helpers.
 */
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "game/ProgressionFixture.h"
#include "game/economy/CoinManager.h"
#include "game/events/EventsManager.h"
#include "game/scene/Content.h"

using game::EventDetails;
using game::EventInfo;
using game::EventsManager;
using game::EventType_;
using game::Stations;

namespace {

namespace fs = std::filesystem;

// A task kind with its qualifier, as a card carries it.
struct Kind {
    EventType_ kind;
    // In a Row's list of advanced kinds, NONE stands for any qualifier.
    EventType_ qualifier = EventType_::NONE;
    bool operator<(const Kind& o) const { return std::pair(kind, qualifier) < std::pair(o.kind, o.qualifier); }
};

// Joins kind and qualifier with a slash, for the probe cards' object names and for failure
// messages.
std::string Name(Kind k) {
    return std::string(game::EventTypeName(k.kind)) + "/" + game::EventTypeName(k.qualifier);
}

// Every kind a card can run, each qualified kind with each of its qualifiers.
std::vector<Kind> EveryRunnableKind() {
    std::vector<Kind> out;
    for (int k = 0; k < 24; ++k) {
        for (int q = 0; q < 24; ++q) {
            // Start 0 and goal 1 make an otherwise valid task, so that Runnable's answer depends
            // on the pair alone. All 24 by 24 pairs are tried; the bound has to grow with the
            // enum.
            EventInfo task{"", 0, 1, static_cast<EventType_>(k), static_cast<EventType_>(q)};
            if (EventsManager::Runnable(task)) out.push_back({task.eventType, task.secondaryType});
        }
    }
    // Kinds that take no qualifier run with any; keep them once, with NONE.
    std::set<EventType_> seen;
    std::vector<Kind> once;
    for (Kind k : out) {
        // These kinds are listed by hand. A new kind that takes qualifiers has to be added here,
        // or its pairs would collapse into a single entry with NONE.
        const bool qualified = k.kind == EventType_::CAR || k.kind == EventType_::PETROL || k.kind == EventType_::DIESEL ||
                               k.kind == EventType_::CAR_WASH || k.kind == EventType_::TYRE;
        if (qualified) {
            once.push_back(k);
        } else if (seen.insert(k.kind).second) {
            once.push_back({k.kind, EventType_::NONE});
        }
    }
    return once;
}

// The game on a small catalogue of its own, in a copy of the content folder.
struct TaskCardsTest : ProgressionFixture {
    fs::path content;
    std::string oldContent;
    // Tells TearDown whether to put the old value back or to remove the variable.
    bool hadContent = false;

    // The tests refer to these entries by position, 0 to 4, so their order matters. The timer
    // starts at its goal because it counts down, while the other tasks count up from 0.
    static constexpr const char* kCatalogue = R"([
      {"text": "Serve 2 cars at the petrol pump", "kind": "CAR", "qualifier": "PETROL", "start": 0, "goal": 2},
      {"text": "Earn 100 coins", "kind": "COIN", "start": 0, "goal": 100},
      {"text": "Buy the car wash", "kind": "BUY_CAR_WASH", "start": 0, "goal": 1},
      {"text": "Wait 5 seconds", "kind": "TIMER", "start": 5, "goal": 5},
      {"text": "Buy 5 upgrades", "kind": "UPGRADE_LIST", "start": 0, "goal": 5}
    ])";

    void SetUp() override {
        // mkdtemp replaces the six X's in place, so it needs a writable string and not a literal.
        std::string t = (fs::temp_directory_path() / "roadside-tasks-XXXXXX").string();
        ASSERT_NE(mkdtemp(t.data()), nullptr);
        content = t;
        // The whole folder is copied because the variable set below redirects the rest of the
        // content as well as the tasks.
        fs::copy(game::ContentDir(), content, fs::copy_options::recursive);
        // Only the "tasks" array is replaced; whatever else the file holds stays as the game has
        // it.
        nlohmann::json tasks = nlohmann::json::parse(std::ifstream(content / "tasks.json"));
        tasks["tasks"] = nlohmann::json::parse(kCatalogue);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the game reads it.
        std::ofstream(content / "tasks.json") << tasks.dump(2);
        if (const char* old = std::getenv("ROADSIDE_CONTENT")) {
            hadContent = true;
            // Copied into a string, since the pointer from getenv may not survive the setenv
            // below.
            oldContent = old;
        }
        setenv("ROADSIDE_CONTENT", content.c_str(), 1);
    }
    void TearDown() override {
        if (hadContent) {
            // The environment belongs to the process, so a value left behind would send later
            // tests to a folder that is about to be deleted.
            setenv("ROADSIDE_CONTENT", oldContent.c_str(), 1);
        } else {
            unsetenv("ROADSIDE_CONTENT");
        }
        fs::remove_all(content);
    }

    EventsManager& events() { return *EventsManager::instance; }
    EventDetails& card(int i) { return *events().eventDetails[static_cast<size_t>(i)]; }
    std::string text(int i) { return card(i).event_T->text; }
    void Finish(int i) {
        // A timer is done when its countdown is; other tasks when their count is.
        if (card(i).eventType_ == EventType_::TIMER) {
            // No update call is needed here: the frames run below notice that the countdown has
            // reached zero.
            card(i).min = 0;
        } else {
            card(i).min = card(i).max;
            card(i).UpdateAndClaimTask();
        }
        Run(0.4);
        ASSERT_TRUE(Shown(card(i).claimGo)) << "card " << i << " done";
    }
    void Claim(int i) {
        ASSERT_TRUE(TapUi(*card(i).claimGo));
        Run(0.4);
    }
    // A saved game whose cards hold these tasks at these catalogue positions.
    void SavedCards(std::vector<int> at, std::vector<EventInfo> tasks, int lastMaxIndex) {
        // The lambda owns copies of the arguments, since it is called after this function has
        // returned.
        savedGame = [=](game::SaveState& s) {
            s.currEventIndex = at;
            s.currEvent = tasks;
            s.lastMaxIndex = lastMaxIndex;
        };
    }
};

TEST_F(TaskCardsTest, ANewGameShowsTheFirstTwoTasks) {
    OpenGame();
    Run(0.4);
    EXPECT_EQ(state().currEventIndex, (std::vector<int>{0, 1}));
    // lastMaxIndex is the highest catalogue position handed out so far. Two cards holding 0 and 1
    // make it 1, so the next claim takes entry 2.
    EXPECT_EQ(state().lastMaxIndex, 1);
    EXPECT_EQ(text(0), "Serve 2 cars at the petrol pump");
    EXPECT_EQ(text(1), "Earn 100 coins");
    EXPECT_EQ(card(0).fillerValueT->text, "0/2");
    EXPECT_EQ(state().currEvent[1], (EventInfo{"Earn 100 coins", 0, 100, EventType_::COIN, EventType_::NONE}));
    EXPECT_FALSE(Shown(card(0).claimGo));
}

// Whichever card is claimed takes the next entry; after the last one, a claimed card goes
// and stays gone after a restart, while the other keeps its task.
TEST_F(TaskCardsTest, ClaimsOnEitherCardWorkThroughTheCatalogueInOrder) {
    savedGame = [](game::SaveState& s) { s.totalCoins = 1e6; };
    OpenGame();
    Run(0.4);
    // Card 1 takes entry 2, card 0 takes 3, then card 1 takes 4. That leaves nothing for card 0's
    // second claim.
    Finish(1);
    Claim(1);
    EXPECT_EQ(text(1), "Buy the car wash");
    EXPECT_EQ(state().lastMaxIndex, 2);
    Finish(0);
    Claim(0);
    EXPECT_EQ(text(0), "Wait 5 seconds");
    // Ordered by card and not by position: card 0 holds entry 3 and card 1 holds entry 2.
    EXPECT_EQ(state().currEventIndex, (std::vector<int>{3, 2}));
    Finish(1);
    Claim(1);
    EXPECT_EQ(text(1), "Buy 5 upgrades");
    EXPECT_EQ(state().lastMaxIndex, 4);

    // The catalogue of 5 gave 3 renewals; the next claim puts its card away.
    Finish(0);
    Claim(0);
    EXPECT_FALSE(card(0).gameObject().activeSelf());
    EXPECT_TRUE(card(1).gameObject().activeSelf());
    // Three claims brought a new task and the fourth put the card away; that last one is recorded
    // and paid like the others.
    EXPECT_EQ(events().claims.size(), 4u);

    Restart();
    Run(0.4);
    EXPECT_FALSE(card(0).gameObject().activeSelf()) << "no second reward for the last task";
    EXPECT_EQ(text(1), "Buy 5 upgrades");
}

TEST_F(TaskCardsTest, ARestartKeepsCountedProgressAndStartsATimerAgain) {
    OpenGame();
    Run(0.4);
    // One of two, so the update stores the progress without completing the card.
    card(0).min = 1;
    card(0).UpdateAndClaimTask();
    Finish(1);
    Claim(1);  // entry 2
    Finish(1);
    Claim(1);  // entry 3: the 5-second timer
    Run(2);
    ASSERT_EQ(text(1), "Wait 5 seconds");
    // The 0.4 s inside Claim and these 2 s leave about 2.6 of the 5 seconds, well below what a
    // restarted countdown shows.
    EXPECT_LT(card(1).min, 3.5f);

    Restart();
    Run(0.4);
    EXPECT_EQ(card(0).min, 1);
    EXPECT_EQ(card(0).fillerValueT->text, "1/2");
    EXPECT_EQ(text(1), "Wait 5 seconds");
    // Five seconds less the 0.4 s just run; a countdown that went on from before the restart would
    // be near 2.
    EXPECT_NEAR(card(1).min, 4.6f, 0.05f) << "the countdown starts over at each launch";
}

TEST_F(TaskCardsTest, ATimerRunsOutIntoAClaimableReward) {
    SavedCards({3, 1}, {{"Wait 5 seconds", 5, 5, EventType_::TIMER, EventType_::NONE}, {}}, 3);
    // The init-capture copies the earlier seed before savedGame is overwritten, so the new lambda
    // calls the old one and not itself. It then fills in the second record, which was passed empty
    // above.
    savedGame = [old = savedGame](game::SaveState& s) {
        old(s);
        s.currEvent[1] = {"Earn 100 coins", 0, 100, EventType_::COIN, EventType_::NONE};
    };
    OpenGame();
    Run(1.4);
    // 5 less 1.4 leaves 3.6 s, and the text drops the fraction.
    EXPECT_EQ(card(0).fillerValueT->text, "00:03");
    EXPECT_FALSE(Shown(card(0).claimGo));
    // 3.6 s to go: 2.2 s of frames under the speed-up (1.7x) are enough.
    rt->time.timeScale = 1.7f;
    // 132 frames are 2.2 s, which at 1.7x is 3.74 s of game time, just past the 3.6 s left. At
    // normal speed the timer would still be running.
    for (int f = 0; f < 132; ++f) Frame();
    EXPECT_TRUE(card(0).eventComplted);
    EXPECT_TRUE(Shown(card(0).claimGo));
    EXPECT_EQ(card(0).fillerValueT->text, "00:00");
    EXPECT_FLOAT_EQ(card(0).filler->fillAmount, 1);
}

TEST_F(TaskCardsTest, TheRewardIsPaidOnceHoweverFastTheButtonIsTapped) {
    OpenGame();
    Run(0.4);
    for (int roll = 0; roll < 6; ++roll) {
        Finish(0);
        EventDetails& c = card(0);
        const double coins = state().totalCoins, diamonds = state().totalDiamonds;
        // Reward and type are read before the tap, because a claim renews the card and these
        // fields may then describe the next task.
        const double reward = c.rewardAmtToGive;
        const bool gems = c.chooseReward == 1;
        if (gems) {
            EXPECT_TRUE(reward == 2 || reward == 3) << reward;
        } else {
            EXPECT_GE(reward, EventDetails::kLeastCoinReward);
        }
        // Two taps in a row on the button, and a call straight after: one payment.
        const glm::vec2 at = *app::UiPoint(*rt, *c.claimGo);
        Press(at);
        Press(at);
        c.OnClickClaim();
        EXPECT_EQ(events().claims.size(), static_cast<size_t>(roll + 1));
        EXPECT_DOUBLE_EQ(state().totalDiamonds - diamonds, gems ? reward : 0);
        // Decodes what is in the store at this moment, with no restart or loss of focus in between
        // that could have caused a save.
        const auto saved = game::SaveHelper::Deserialize(store.values["RoadsideSave"]);
        EXPECT_EQ(saved->totalDiamonds, state().totalDiamonds) << "the claim is saved at once";
        EXPECT_EQ(saved->currEventIndex, state().currEventIndex);
        if (!gems) {
            EXPECT_NEAR(state().totalCoins - coins, reward, 40) << "cars may pay meanwhile";
        }
        Run(0.4);
        // Card 0 starts with entry 0 and then takes 2, 3 and 4, since card 1 keeps entry 1. Its
        // fourth claim puts it away, so the loop ends before six rounds.
        if (!card(0).gameObject().activeSelf()) break;
    }
}

TEST_F(TaskCardsTest, CoinRewardsAreMultipliedByTheBoostInForceAtTheClaim) {
    OpenGame();
    Run(0.4);
    // The reward is rolled at completion: complete the card again until it offers coins.
    Finish(1);
    for (int i = 0; i < 20 && card(1).chooseReward != 0; ++i) {
        // Clearing the flag lets the same task complete a second time, which rolls a new reward.
        card(1).eventComplted = false;
        Finish(1);
    }
    ASSERT_EQ(card(1).chooseReward, 0) << "a coin reward within 20 rolls";
    // Set after the roll, so the amount stored on the card is still the plain one: a rolled 500
    // has to be paid as 1000, and the same 1000 is added to lastDoubleCoin.
    game::CoinManager::instance->coinMultiplier = 2;
    const double reward = card(1).rewardAmtToGive, old = state().lastDoubleCoin;
    card(1).OnClickClaim();
    EXPECT_DOUBLE_EQ(events().claims.back().coins, reward * 2);
    EXPECT_DOUBLE_EQ(state().lastDoubleCoin - old, reward * 2);
}

TEST_F(TaskCardsTest, StartingProgressCountsWhatIsAlreadyDone) {
    // The car wash owned and 3 of the list's entries left when the next tasks come up.
    savedGame = [](game::SaveState& s) {
        s.stationsUnlocked = {0, 1};
        s.currEventIndex = {0, 1};
        s.currEvent = {{"Serve 2 cars at the petrol pump", 0, 2, EventType_::CAR, EventType_::PETROL},
                       {"Earn 100 coins", 0, 100, EventType_::COIN, EventType_::NONE}};
        s.lastMaxIndex = 1;
    };
    OpenGame();
    Run(0.4);
    const size_t entries = hud().upgradeList.size();
    ASSERT_GE(entries, 5u);
    // Marks all entries but the last three as bought; with 5 entries that is 0 and 1. Writing j +
    // 3 < entries avoids an unsigned subtraction that could wrap.
    for (size_t j = 0; j + 3 < entries; ++j) state().addedUpgradeIndex.push_back(static_cast<int>(j));
    Finish(0);
    Claim(0);
    EXPECT_EQ(text(0), "Buy the car wash");
    // The goal is 1 and the car wash is already owned, so the card is complete as soon as it gets
    // the task.
    EXPECT_TRUE(card(0).eventComplted) << "a station already owned";
    Finish(1);
    Claim(1);  // the timer
    Finish(1);
    Claim(1);
    EXPECT_EQ(text(1), "Buy 5 upgrades");
    // The goal is 5 but only 3 entries can still be bought, so the count starts at 5 - 3 = 2 and
    // the task can be finished.
    EXPECT_EQ(card(1).min, 2) << "never more than the 3 left";
}

// Each play event advances exactly the kinds it reports to, by its amount.
TEST_F(TaskCardsTest, EachPlayEventAdvancesExactlyItsKinds) {
    // One play action and the complete list of kinds it should advance; a kind missing from the
    // list is checked to stay at zero.
    struct Row {
        const char* event;
        std::function<void(TaskCardsTest&)> play;
        std::vector<Kind> advanced;
        float amount = 1;  // COIN gets the station's earning instead
        float coin = 0;
        // For the rows that buy a station, which must still be locked when the action runs.
        bool onlyPetrolOwned = false;
    };
    // Places a car at the slot and calls MoveCarOut directly, so the row gets a single payment
    // without waiting for traffic. The inner lambda copies st and type, as it outlives this call.
    auto serve = [](int st, game::CarType type) {
        return [st, type](TaskCardsTest& t) {
            game::GasStationSlots& s = t.slot(st, 0);
            game::CarMovement& car = t.PlaceCar(s.transform().position(), 0, t.station(st).stationName);
            car.type = type;
            s.carClone = engine::Ref<game::CarMovement>(car);
            s.MoveCarOut();
        };
    };
    auto level = [](int st, bool star) {
        return [st, star](TaskCardsTest& t) {
            auto& r = t.state().gasStationDetails[static_cast<size_t>(st)];
            const auto& steps = t.station(st).upgradeStation->maxLevelSteps;
            // For a star, the level is put one short of the current step, so that the upgrade
            // reaches it: a step at 25 gives 24, then 25. Otherwise level 1 is used, for an
            // ordinary level.
            r.currStepLvl = star ? steps[static_cast<size_t>(r.stepIndex)] - 1 : 1;
            t.station(st).upgradeStation->UpgradeStationValue();
        };
    };
    auto buy = [](int st) { return [st](TaskCardsTest& t) { t.locked(st).OnClickBuyStation(); }; };
    using E = EventType_;
    // A served car advances three sorts of task: coins earned, cars served at that station, and
    // that car type at that station. One petrol level counts for the three petrol level kinds
    // together, since they differ only in their goals.
    const Row rows[] = {
        {"a sedan served at the petrol pump", serve(0, game::CarType::SEDAN),
         {{E::COIN}, {E::CAR, E::PETROL}, {E::PETROL, E::SEDAN}}, 1, 10},
        {"a hatchback washed", serve(1, game::CarType::HATCHBACK),
         {{E::COIN}, {E::CAR, E::CAR_WASH}, {E::CAR_WASH, E::HATCHBACK}}, 1, 35},
        {"a micro car at the diesel pump", serve(2, game::CarType::MICRO),
         {{E::COIN}, {E::CAR, E::DIESEL}, {E::DIESEL, E::MICRO}}, 1, 60},
        {"a sedan at the tyre station", serve(3, game::CarType::SEDAN),
         {{E::COIN}, {E::CAR, E::TYRE}, {E::TYRE, E::SEDAN}}, 1, 180},
        {"a petrol pump level", level(0, false),
         {{E::UPGRADE_PETROL_L10}, {E::UPGRADE_PETROL_L20}, {E::UPGRADE_PETROL_L45}}},
        {"a car wash level that earns a star", level(1, true), {{E::STARS}, {E::UPGRADE_CAR_WASH_L90}}},
        {"a diesel pump level", level(2, false), {{E::UPGRADE_DIESEL_L70}}},
        {"a tyre station level", level(3, false), {{E::UPGRADE_TYRE_L90}}},
        {"the car wash bought", buy(1), {{E::BUY_CAR_WASH}}, 1, 0, true},
        {"the diesel pump bought", buy(2), {{E::BUY_DIESEL}}, 1, 0, true},
        {"the tyre station bought", buy(3), {{E::BUY_TYRE}}, 1, 0, true},
        {"an upgrade-list entry bought", [](TaskCardsTest& t) { t.hud().upgradeList[0]->OnClickUpgrade(); },
         {{E::UPGRADE_LIST}}},
        {"the upgrade list opened", [](TaskCardsTest& t) { t.hud().OnClickUpgradeList(true); },
         {{E::VISIT_UPGRADE_PANEL}}},
    };
    const std::vector<Kind> kinds = EveryRunnableKind();
    // Pins the number of probes, so that a change in Runnable cannot quietly shrink what the rows
    // below check.
    ASSERT_EQ(kinds.size(), 31u);
    for (const Row& row : rows) {
        rt = std::make_unique<engine::Runtime>();
        savedGame = [&](game::SaveState& s) {
            // Enough that no purchase in the table fails for lack of coins.
            s.totalCoins = 1e9;
            s.stationsUnlocked = row.onlyPetrolOwned ? std::vector<int>{0} : std::vector<int>{0, 1, 2, 3};
        };
        OpenGame();
        Run(0.1);
        // One extra card per kind, all listening as the two real ones do.
        std::vector<EventDetails*> probes;
        for (Kind k : kinds) {
            auto* c = rt->activeScene()->CreateObject("Probe " + Name(k)).AddComponent<EventDetails>();
            c->index = 99;
            c->eventType_ = k.kind;
            c->secondaryType_ = k.qualifier;
            // A goal this far away keeps the probe from completing, so min holds the plain sum of
            // what was reported to it.
            c->max = 1e9f;
            events().eventDetails.emplace_back(c);
            probes.push_back(c);
        }
        row.play(*this);
        for (size_t i = 0; i < kinds.size(); ++i) {
            const bool expected = std::any_of(row.advanced.begin(), row.advanced.end(), [&](Kind k) {
                // A row entry with NONE matches the kind whatever the probe's qualifier; otherwise
                // both have to agree.
                return k.kind == kinds[i].kind && (k.qualifier == kinds[i].qualifier || k.qualifier == EventType_::NONE);
            });
            // Coin tasks count the money earned and not the number of events, so a washed
            // hatchback adds 35 to COIN but 1 to CAR.
            const float amount = kinds[i].kind == EventType_::COIN ? row.coin : row.amount;
            EXPECT_FLOAT_EQ(probes[i]->min, expected ? amount : 0) << row.event << ": " << Name(kinds[i]);
        }
    }
}

// Whatever a damaged or newer save holds for a card, the game loads, says what it did in
// one line, and gives that card the next task.
TEST_F(TaskCardsTest, ACardWhoseSavedTaskCannotRunGetsTheNextTask) {
    // Valid record for card 0, which has to keep its task while card 1 is repaired.
    const EventInfo good{"Serve 2 cars at the petrol pump", 0, 2, EventType_::CAR, EventType_::PETROL};
    struct Case {
        const char* name;
        std::vector<int> at;
        std::vector<EventInfo> tasks;
        // Counted from zero, like the card indexes; the log line counts from one.
        int damaged = 1;  // the card that needs a new task
    };
    // Every row breaks card 1 in a different way and expects the same outcome: lastMaxIndex is 1,
    // so the card gets entry 2, the car wash. Position 70 lies beyond both the five entries and
    // the last one handed out.
    const Case cases[] = {
        {"a kind it does not know", {0, 1}, {good, {"?", 0, 2, EventType_::NONE, EventType_::NONE}}},
        {"a car type as the kind", {0, 1}, {good, {"?", 0, 2, EventType_::SEDAN, EventType_::NONE}}},
        {"a qualifier that does not fit", {0, 1}, {good, {"?", 0, 2, EventType_::CAR, EventType_::SEDAN}}},
        {"no goal", {0, 1}, {good, {"?", 0, 0, EventType_::COIN, EventType_::NONE}}},
        {"a goal that is not a number", {0, 1}, {good, {"?", 0, NAN, EventType_::COIN, EventType_::NONE}}},
        {"a position past it, never handed out", {0, 70}, {good, {"?", 0, 100, EventType_::COIN, EventType_::NONE}}},
        {"no record for the card", {0}, {good}},
    };
    for (const Case& c : cases) {
        rt = std::make_unique<engine::Runtime>();
        // Cleared so that a line logged for an earlier case cannot satisfy this one.
        log.lines.clear();
        savedGame = [&](game::SaveState& s) {
            s.currEventIndex = c.at;
            s.currEvent = c.tasks;
            s.lastMaxIndex = 1;
        };
        OpenGame();
        Run(0.4);
        EXPECT_EQ(text(0), "Serve 2 cars at the petrol pump") << c.name;
        EXPECT_EQ(text(c.damaged), "Buy the car wash") << c.name;
        EXPECT_EQ(state().currEventIndex, (std::vector<int>{0, 2})) << c.name;
        EXPECT_EQ(state().lastMaxIndex, 2) << c.name;
        ASSERT_EQ(state().currEvent.size(), 2u) << c.name;
        EXPECT_EQ(state().currEvent[1].eventType, EventType_::BUY_CAR_WASH) << c.name;
        const std::string card = "Task card " + std::to_string(c.damaged + 1);
        // Both phrases have to stand in the same line, so that the message names the right card
        // along with what was done.
        EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [&](const std::string& l) {
            return l.find(card) != std::string::npos && l.find("gets the next one") != std::string::npos;
        })) << c.name;
    }
}

// The designers' catalogue: every entry runs, every kind is asked for somewhere, and every
// level asked for exists.
struct GameCatalogue : ProgressionFixture {};

TEST_F(GameCatalogue, EveryTaskCanBeDoneAndEveryKindComesUp) {
    OpenGame();
    const nlohmann::json file = game::LoadContent("tasks");
    const std::vector<EventInfo>& tasks = EventsManager::instance->events;
    // Compares the raw file with the list the game built from it, so an entry dropped while
    // loading shows up as a difference in size.
    ASSERT_EQ(tasks.size(), file["tasks"].size()) << "no entry left out";
    std::set<EventType_> asked;
    for (const EventInfo& t : tasks) {
        asked.insert(t.eventType);
        // Qualifiers count as asked for too, since car types are not runnable as a kind of their
        // own and can only turn up here.
        asked.insert(t.secondaryType);
        EXPECT_FALSE(t.eventTask.value_or("").empty());
        const std::pair<EventType_, Stations> levelTasks[] = {
            {EventType_::UPGRADE_PETROL_L10, Stations::petrolPump}, {EventType_::UPGRADE_PETROL_L45, Stations::petrolPump},
            {EventType_::UPGRADE_DIESEL_L70, Stations::Diesel},     {EventType_::UPGRADE_TYRE_L90, Stations::tyre},
            {EventType_::UPGRADE_CAR_WASH_L90, Stations::carWash},
        };
        for (auto [kind, where] : levelTasks) {
            if (t.eventType != kind) continue;
            for (const auto& st : registry().stations) {
                if (st->stationName != where) continue;
                // A goal above the station's top level could not be reached. The first station
                // with the matching name decides.
                EXPECT_LE(t.maxNumber, st->upgradeStation->maxLevel) << *t.eventTask;
                break;
            }
        }
    }
    for (int k = 1; k < 24; ++k) EXPECT_TRUE(asked.count(static_cast<EventType_>(k))) << game::kEventTypeNames[k];
}

TEST(TaskCardText, TimersShowMinutesAndSecondsAndBarsStayInRange) {
    // Fractions are dropped and not rounded: 65.4 s is one minute and 5 s, and 9.5 s shows as 9.
    // Below zero the text stays at 00:00.
    EXPECT_EQ(EventDetails::TimerText(65.4f), "01:05");
    EXPECT_EQ(EventDetails::TimerText(9.5f), "00:09");
    EXPECT_EQ(EventDetails::TimerText(600), "10:00");
    EXPECT_EQ(EventDetails::TimerText(-0.2f), "00:00") << "a countdown just past zero";
    EXPECT_EQ(EventDetails::Share(3, 4), 0.75f);
    // 7 of 4 would be 1.75 and is cut to a full bar. A missing goal also gives a full bar, whereas
    // a count that is not a number gives an empty one.
    EXPECT_EQ(EventDetails::Share(7, 4), 1.0f);
    EXPECT_EQ(EventDetails::Share(1, 0), 1.0f) << "no goal counts as reached";
    EXPECT_EQ(EventDetails::Share(NAN, 4), 0.0f);
}

}  // namespace
