/*
 * Plays a whole run at fixed frame steps without a window and sums it up as one JSON line. The
 * loop follows a player's schedule: while the game is open, a bot may act, one frame runs, and
 * purchases, income, stars and traffic are read off the state it left. When the schedule shuts the
 * game, it is closed and a new one is launched on the same save. Managers count per launch, so
 * their figures must reach the totals before that game is destroyed. The player's clock, the
 * purchase watcher and the minute rows carry on across launches.
 */
#include "app/Headless.h"

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "app/Autoplay.h"
#include "app/FrameTimes.h"
#include "app/Game.h"
#include "app/PlayerProfile.h"
#include "app/PurchaseWatcher.h"
#include "game/ambient/GeneratePedestrians.h"
#include "game/ambient/NpcCharacters.h"
#include "game/conference/ConferenceRoom.h"
#include "game/economy/CoinManager.h"
#include "game/events/EventsManager.h"
#include "game/offline/OfflineEarningsCalculations.h"
#include "game/stations/GasStationManager.h"
#include "game/stations/GasStationSlots.h"
#include "game/stations/StationManager.h"
#include "game/traffic/CarMovement.h"
#include "game/state/SaveManager.h"

namespace app {

namespace {

int CarsServed() {
    int n = 0;
    if (auto* registry = game::GasStationManager::instance) {
        for (const auto& slot : registry->unlockedSlots) n += slot ? slot->carsServed : 0;
    }
    return n;
}

// Counts by station kind rather than by station: two stations of one kind that served 5 and 7 cars
// give a single entry of 12. It walks each station's own slots, whereas CarsServed walks the
// registry's unlocked ones.
nlohmann::json ServedByKind() {
    nlohmann::json j = nlohmann::json::object();
    if (auto* registry = game::GasStationManager::instance) {
        for (const auto& station : registry->stations) {
            if (!station) continue;
            int n = 0;
            for (const auto& slot : station->stationSlots) n += slot ? slot->carsServed : 0;
            std::string kind = game::StationsName(station->stationName);
            j[kind] = j.value(kind, 0) + n;
        }
    }
    return j;
}

template <class T>
nlohmann::json OrNull(const std::optional<T>& v) {
    return v ? nlohmann::json(*v) : nlohmann::json(nullptr);
}

nlohmann::json Purchases(const PurchaseLedger& ledger) {
    auto list = nlohmann::json::array();
    for (const Purchase& p : ledger.purchases()) {
        list.push_back({{"t", p.t}, {"what", p.what}, {"station", OrNull(p.station)}, {"price", OrNull(p.price)}});
    }
    return list;
}

// Each station's record at the end, in registry order.
nlohmann::json StationRecords() {
    auto list = nlohmann::json::array();
    auto* registry = game::GasStationManager::instance;
    auto* save = game::SaveManager::Instance;
    if (!registry || !save) return list;
    const auto& records = save->state.gasStationDetails;
    for (const auto& ref : registry->stations) {
        const game::StationManager* s = ref.get();
        // Records are looked up by the station's own index, not its place in the registry. A
        // missing station or an index outside the records still gets a row of nulls, so row n
        // keeps describing station n.
        if (!s || s->stationIndex < 0 || static_cast<size_t>(s->stationIndex) >= records.size()) {
            list.push_back({{"level", nullptr}, {"stars", nullptr}});
            continue;
        }
        const auto& r = records[static_cast<size_t>(s->stationIndex)];
        list.push_back({{"level", r.currLevel}, {"stars", r.stepIndex}});
    }
    return list;
}

// What a session's game counted itself, added up over the sessions of a run: each
// session is a launch of its own, whose managers count from zero.
struct SessionTotals {
    int carsServed = 0;
    nlohmann::json servedByKind = nlohmann::json::object();
    int doubleCoins = 0, timeSpeed = 0;
    double doubleCoinsSeconds = 0;
    int64_t awaySeconds = 0;
    double offered = 0, collected = 0;
    nlohmann::json tasks = nlohmann::json::array(), quizzes = nlohmann::json::array();
    int pedestrians = 0, jamsReleased = 0;

    // `since` is the player's clock when the session started: the managers' times are the
    // session's own game time.
    void Add(double since, int jams) {
        // Reads the managers of the game now alive, so it has to run once per session and before
        // that game is destroyed; a second call would count the session twice.
        carsServed += CarsServed();
        const nlohmann::json served = ServedByKind();
        for (const auto& [kind, n] : served.items()) servedByKind[kind] = servedByKind.value(kind, 0) + n.get<int>();
        if (const game::CoinManager* coins = game::CoinManager::instance) {
            doubleCoins += coins->doubleCoinsBought;
            timeSpeed += coins->timeSpeedBought;
            doubleCoinsSeconds += coins->doubleCoinsGameSeconds;
        }
        if (const game::OfflineEarningsCalculations* away = game::OfflineEarningsCalculations::instance) {
            awaySeconds += away->awaySecondsCounted;
            offered += away->offered;
            collected += away->collected;
        }
        if (const game::EventsManager* events = game::EventsManager::instance) {
            for (const auto& c : events->claims) {
                const char* kind = game::EventTypeName(c.kind);
                // c.t counts from the session's start: a claim at 20 s in a session that began at
                // 3600 is listed at 3620.
                tasks.push_back(
                    {{"t", c.t + since}, {"kind", kind ? kind : ""}, {"coins", c.coins}, {"diamonds", c.diamonds}});
            }
        }
        if (const game::ConferenceRoom* room = game::ConferenceRoom::instance) {
            for (const auto& r : room->rewards) quizzes.push_back({{"t", r.t + since}, {"coins", r.coins}, {"diamonds", r.diamonds}});
        }
        if (const game::GeneratePedestrians* walkers = game::GeneratePedestrians::instance) {
            // A peak, not a sum: sessions with at most 12 and 9 walkers give 12.
            pedestrians = std::max(pedestrians, walkers->mostWalking);
        }
        jamsReleased += jams;
    }
};

}  // namespace

int RunHeadless(const Options& options, std::ostream& out) {
    const PlayerSchedule schedule{PlayerKindNamed(options.player).value_or(PlayerKind::Greedy)};
    Options launch = options;
    auto game = std::make_unique<Game>(launch);
    FrameTimes frameMicros;

    auto bot = std::make_unique<AutoplayBot>();
    PurchaseWatcher purchases;
    SessionTotals totals;
    int minCars = -1, maxCars = 0;
    nlohmann::json timeline = nlohmann::json::array();
    double nextMinute = 60;
    // The player's clock: time played in this and the earlier sessions, plus the time the
    // game was closed. It is the frames' real time, not the game's scaled time: under the
    // time speed-up more happens in a minute of it, as a player sees.
    double sessionStart = 0;
    int sessions = 1;
    double playedBefore = 0, closedClock = 0;
    int64_t framesBefore = 0;
    bool closedAtEnd = false;
    // game is captured by reference, so after a relaunch the clock reads the new game's time,
    // added to the new sessionStart.
    auto clock = [&] { return sessionStart + game->runtime().time.unscaledTime; };
    // Coins that came in (cars, tasks, conferences, time away), read off the rises of the
    // coin count between frames once what the ledger saw spent is added back.
    double earned = 0, earnedAtLastRow = 0, coinsBefore = 0, spentBefore = 0;
    bool haveCoins = false;
    // Entry i is the clock when the star count was first seen at i + 1 or more. Two stars gained
    // in one frame get the same time, and a later fall in the count removes nothing.
    std::vector<double> starsAt;
    std::optional<double> lastPurchaseAt;
    size_t purchasesSeen = 0;
    // Catches up on each minute mark passed: with nextMinute at 60 and now at 185 it writes
    // minutes 1, 2 and 3 and leaves nextMinute at 240. Rows written in one go share the current
    // state, so the first takes all the income since the last row and the others show 0.
    auto addRows = [&](double now) {
        while (now >= nextMinute) {
            auto* save = game::SaveManager::Instance;
            const PurchaseLedger& ledger = purchases.ledger();
            int levels = 0, listEntries = 0;
            for (const Purchase& p : ledger.purchases()) {
                levels += p.what == "level";
                listEntries += p.what == "listEntry";
            }
            timeline.push_back({{"minute", static_cast<int>(nextMinute / 60)},
                                {"coins", save ? save->state.totalCoins : 0.0},
                                {"carsServed", totals.carsServed + CarsServed()},
                                {"savePoints", save ? save->savesWritten : 0},
                                {"coinsSpent", ledger.coinsSpent()},
                                {"stars", save ? save->state.starCount : 0},
                                {"diamonds", save ? save->state.totalDiamonds : 0.0},
                                {"earned", earned},
                                {"income", earned - earnedAtLastRow},
                                {"stations", save ? static_cast<int>(save->state.stationsUnlocked.size()) : 0},
                                {"levels", levels},
                                {"listEntries", listEntries},
                                {"coinSteps", ledger.vanitySteps()},
                                {"looks", ledger.looksBought()},
                                {"items", ledger.itemsBought()}});
            earnedAtLastRow = earned;
            nextMinute += 60;
        }
    };
    auto wallStart = std::chrono::steady_clock::now();
    while (clock() < options.gameSeconds) {
        engine::Runtime& rt = game->runtime();
        if (!schedule.GameOpen(clock())) {
            // The player closes the game (it goes to the background, then quits) and opens
            // it again at the next session: a new launch on the same save, its wall clock
            // that much later. No frames run meanwhile; the minutes pass with the game shut.
            const double until = std::min(schedule.NextOpen(clock()), options.gameSeconds);
            // Kept now because clock() reads through game, which is already empty when the time
            // away is worked out.
            const double closedAt = clock();
            totals.Add(sessionStart, bot->jamsReleased);
            const int64_t ticks = game->clockTicks();
            game->Close();
            addRows(closedAt);
            // Rows of the time away show the save as it was left.
            while (until >= nextMinute) addRows(nextMinute);
            if (until >= options.gameSeconds) {
                // The run ends with the game shut: the closed game's state is the summary's.
                closedAtEnd = true;
                // The game's time no longer moves once it is closed, so the end of the run is kept
                // separately.
                closedClock = until;
                break;
            }
            // Banked just before the game goes. The branch above leaves without this, since the
            // summary adds the last game's time and frames itself.
            playedBefore += rt.time.time;
            framesBefore += rt.time.frameCount;
            // Destroyed before the next one is built: the old destructor calls
            // Services::Install(nullptr), which would otherwise come after the new device's
            // Install.
            game.reset();
            const double away = until - closedAt;
            // The old wall clock in seconds since the Unix epoch, moved on by the time away:
            // closed at 600 and reopened at 4200, the new game's clock starts 3600 s after the old
            // one stopped. MakeHeadlessClock turns it back into ticks.
            launch.clockStart = static_cast<double>(ticks - platform::kUnixEpochTicks) / platform::kTicksPerSecond + away;
            game = std::make_unique<Game>(launch);
            bot = std::make_unique<AutoplayBot>();
            // The first frame of the new launch only sets the baseline, so a change in coins
            // across the relaunch is not taken for income.
            haveCoins = false;
            sessionStart = until;
            ++sessions;
            continue;
        }
        // A tap under way is finished even when the player is about to look away.
        const bool acting = schedule.Acting(clock()) || bot->midGesture();
        if (options.autoplay && acting && game->inGameScene()) bot->BeforeFrame(rt);
        auto t0 = std::chrono::steady_clock::now();
        game->Frame(options.frameStep);
        auto t1 = std::chrono::steady_clock::now();
        frameMicros.Add(std::chrono::duration<double, std::micro>(t1 - t0).count());
        // Purchases are read off the state the frame left, whoever made them.
        if (game->inGameScene()) purchases.AfterFrame(clock());
        if (auto* save = game::SaveManager::Instance) {
            const PurchaseLedger& ledger = purchases.ledger();
            const double coins = save->state.totalCoins, spent = ledger.coinsSpent();
            // Coins falling from 100 to 70 while the ledger's spending rises by 50 means that 20
            // came in. A fall the ledger does not explain is floored at 0, so it cannot lower
            // earned.
            if (haveCoins) earned += std::max(0.0, coins - coinsBefore + spent - spentBefore);
            coinsBefore = coins;
            spentBefore = spent;
            haveCoins = true;
            while (starsAt.size() < static_cast<size_t>(std::max(save->state.starCount, 0))) starsAt.push_back(clock());
            // A sum of counts, compared with the one from the last look: any change marks a
            // purchase, so its kind need not be known.
            const size_t seen = ledger.purchases().size() + static_cast<size_t>(ledger.vanitySteps()) +
                                static_cast<size_t>(ledger.looksBought()) + static_cast<size_t>(ledger.itemsBought());
            if (seen != purchasesSeen) lastPurchaseAt = clock();
            purchasesSeen = seen;
        }

        // Cars change slowly; a look every tenth frame keeps the run fast.
        if (game->inGameScene() && rt.time.frameCount % 10 == 0) {
            int cars = static_cast<int>(game::CarMovement::InPlay().size());
            // Readings of 0, 0, 3, 2 and 5 give a minimum of 2 and a maximum of 5. Once a car has
            // been seen, an empty road counts as 0.
            if (cars > 0 || minCars >= 0) minCars = minCars < 0 ? cars : std::min(minCars, cars);
            maxCars = std::max(maxCars, cars);
        }
        addRows(clock());
    }
    const double endClock = closedAtEnd ? closedClock : clock();
    purchases.Finish(endClock);
    // A run that ended with the game shut has already added this session and closed its game in
    // the loop.
    if (!closedAtEnd) {
        totals.Add(sessionStart, bot->jamsReleased);
        game->Close();
    }
    double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    // The last game object outlives its Close, so its runtime can still be read, and the values
    // below include what closing changed.
    engine::Runtime& rt = game->runtime();

    nlohmann::json j;
    // Game time, from time.time, whereas clockSeconds below is the player's clock and includes the
    // time the game was closed.
    j["gameSeconds"] = playedBefore + rt.time.time;
    j["frames"] = framesBefore + rt.time.frameCount;
    j["wallSeconds"] = wallSeconds;
    j["scene"] = rt.activeScene() ? rt.activeScene()->name() : "";
    if (auto* save = game::SaveManager::Instance) {
        j["coins"] = save->state.totalCoins;
        j["diamonds"] = save->state.totalDiamonds;
        j["stars"] = save->state.starCount;
        j["savePoints"] = save->savesWritten;
    }
    j["player"] = options.player;
    j["clockSeconds"] = endClock;
    j["sessions"] = sessions;
    j["earned"] = earned;
    j["starsAt"] = starsAt;
    j["lastPurchaseAt"] = OrNull(lastPurchaseAt);
    j["carsServed"] = totals.carsServed;
    j["servedByKind"] = totals.servedByKind;
    j["carsOnRoad"] = {{"min", std::max(minCars, 0)}, {"max", maxCars}};
    j["jamsReleased"] = totals.jamsReleased;
    j["timeline"] = timeline;
    const PurchaseLedger& ledger = purchases.ledger();
    j["purchases"] = Purchases(ledger);
    j["coinsSpent"] = ledger.coinsSpent();
    j["firstStarAt"] = OrNull(ledger.firstStarAt());
    j["stationsBoughtAt"] = nlohmann::json::array();
    for (const auto& at : ledger.stationsBoughtAt()) j["stationsBoughtAt"].push_back(OrNull(at));
    // One entry per station even when the watcher never saw the game scene set up.
    if (auto* registry = game::GasStationManager::instance) {
        while (j["stationsBoughtAt"].size() < registry->stations.size()) j["stationsBoughtAt"].push_back(nullptr);
    }
    j["stations"] = StationRecords();
    j["longestWaitSeconds"] = ledger.longestWaitSeconds();
    j["boosts"] = {{"doubleCoins", totals.doubleCoins},
                   {"timeSpeed", totals.timeSpeed},
                   {"doubleCoinsSeconds", totals.doubleCoinsSeconds}};
    j["offline"] = {{"awaySeconds", totals.awaySeconds}, {"offered", totals.offered}, {"collected", totals.collected}};
    j["tasks"] = totals.tasks;
    j["quizzes"] = totals.quizzes;
    // The walkers are the peak of the whole run, the staff those working when the summary is
    // written.
    j["figures"] = {{"pedestrians", totals.pedestrians},
                    {"staff", static_cast<int>(game::NpcCharacters::Working().size())}};
    j["vanity"] = {{"coinSteps", ledger.vanitySteps()}, {"looks", ledger.looksBought()}, {"items", ledger.itemsBought()}};
    auto percent = nlohmann::json::array();
    // One entry per station in registry order, 0 for an empty reference; the array stays empty
    // without a registry or a save.
    if (auto* registry = game::GasStationManager::instance; registry && game::SaveManager::Instance) {
        for (const auto& st : registry->stations) {
            percent.push_back(st ? game::IncomePercent(game::SaveManager::Instance->state, st->stationIndex) : 0);
        }
    }
    j["incomePercent"] = percent;
    // Covers the frames of all sessions, in microseconds; with no frames both read 0.
    j["frameMicros"] = {{"median", frameMicros.Percentile(0.5)}, {"p99", frameMicros.Percentile(0.99)}};
    out << j.dump() << "\n";
    return 0;
}

}  // namespace app
