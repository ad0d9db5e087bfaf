#include "app/Headless.h"

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <vector>

#include "app/Autoplay.h"
#include "app/FrameTimes.h"
#include "app/Game.h"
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
        if (!s || s->stationIndex < 0 || static_cast<size_t>(s->stationIndex) >= records.size()) {
            list.push_back({{"level", nullptr}, {"stars", nullptr}});
            continue;
        }
        const auto& r = records[static_cast<size_t>(s->stationIndex)];
        list.push_back({{"level", r.currLevel}, {"stars", r.stepIndex}});
    }
    return list;
}

}  // namespace

int RunHeadless(const Options& options, std::ostream& out) {
    Game game(options);
    engine::Runtime& rt = game.runtime();
    FrameTimes frameMicros;

    AutoplayBot bot;
    PurchaseWatcher purchases;
    int minCars = -1, maxCars = 0;
    nlohmann::json timeline = nlohmann::json::array();
    double nextMinute = 60;
    auto wallStart = std::chrono::steady_clock::now();
    while (rt.time.time < options.gameSeconds) {
        if (options.autoplay && game.inGameScene()) bot.BeforeFrame(rt);
        auto t0 = std::chrono::steady_clock::now();
        game.Frame(options.frameStep);
        auto t1 = std::chrono::steady_clock::now();
        frameMicros.Add(std::chrono::duration<double, std::micro>(t1 - t0).count());
        // Purchases are read off the state the frame left, whoever made them.
        if (game.inGameScene()) purchases.AfterFrame(rt.time.time);

        // Cars change slowly; a look every tenth frame keeps the run fast.
        if (game.inGameScene() && rt.time.frameCount % 10 == 0) {
            int cars = static_cast<int>(game::CarMovement::InPlay().size());
            if (cars > 0 || minCars >= 0) minCars = minCars < 0 ? cars : std::min(minCars, cars);
            maxCars = std::max(maxCars, cars);
        }
        if (rt.time.time >= nextMinute) {
            auto* save = game::SaveManager::Instance;
            timeline.push_back({{"minute", static_cast<int>(nextMinute / 60)},
                                {"coins", save ? save->state.totalCoins : 0.0},
                                {"carsServed", CarsServed()},
                                {"savePoints", save ? save->savesWritten : 0},
                                {"coinsSpent", purchases.ledger().coinsSpent()},
                                {"stars", save ? save->state.starCount : 0}});
            nextMinute += 60;
        }
    }
    purchases.Finish(rt.time.time);
    game.Close();
    double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    nlohmann::json j;
    j["gameSeconds"] = rt.time.time;
    j["frames"] = rt.time.frameCount;
    j["wallSeconds"] = wallSeconds;
    j["scene"] = rt.activeScene() ? rt.activeScene()->name() : "";
    if (auto* save = game::SaveManager::Instance) {
        j["coins"] = save->state.totalCoins;
        j["diamonds"] = save->state.totalDiamonds;
        j["stars"] = save->state.starCount;
        j["savePoints"] = save->savesWritten;
    }
    j["carsServed"] = CarsServed();
    j["servedByKind"] = ServedByKind();
    j["carsOnRoad"] = {{"min", std::max(minCars, 0)}, {"max", maxCars}};
    j["jamsReleased"] = bot.jamsReleased;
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
    const game::CoinManager* coins = game::CoinManager::instance;
    j["boosts"] = {{"doubleCoins", coins ? coins->doubleCoinsBought : 0},
                   {"timeSpeed", coins ? coins->timeSpeedBought : 0},
                   {"doubleCoinsSeconds", coins ? coins->doubleCoinsGameSeconds : 0.0}};
    const game::OfflineEarningsCalculations* away = game::OfflineEarningsCalculations::instance;
    j["offline"] = {{"awaySeconds", away ? away->awaySecondsCounted : int64_t{0}},
                    {"offered", away ? away->offered : 0.0},
                    {"collected", away ? away->collected : 0.0}};
    auto tasks = nlohmann::json::array();
    if (const game::EventsManager* events = game::EventsManager::instance) {
        for (const auto& c : events->claims) {
            const char* kind = game::EventTypeName(c.kind);
            tasks.push_back({{"t", c.t}, {"kind", kind ? kind : ""}, {"coins", c.coins}, {"diamonds", c.diamonds}});
        }
    }
    j["tasks"] = tasks;
    auto quizzes = nlohmann::json::array();
    if (const game::ConferenceRoom* room = game::ConferenceRoom::instance) {
        for (const auto& r : room->rewards) quizzes.push_back({{"t", r.t}, {"coins", r.coins}, {"diamonds", r.diamonds}});
    }
    j["quizzes"] = quizzes;
    const game::GeneratePedestrians* walkers = game::GeneratePedestrians::instance;
    j["figures"] = {{"pedestrians", walkers ? walkers->mostWalking : 0},
                    {"staff", static_cast<int>(game::NpcCharacters::Working().size())}};
    j["vanity"] = {{"coinSteps", ledger.vanitySteps()}, {"looks", ledger.looksBought()}, {"items", ledger.itemsBought()}};
    auto percent = nlohmann::json::array();
    if (auto* registry = game::GasStationManager::instance; registry && game::SaveManager::Instance) {
        for (const auto& st : registry->stations) {
            percent.push_back(st ? game::IncomePercent(game::SaveManager::Instance->state, st->stationIndex) : 0);
        }
    }
    j["incomePercent"] = percent;
    j["frameMicros"] = {{"median", frameMicros.Percentile(0.5)}, {"p99", frameMicros.Percentile(0.99)}};
    out << j.dump() << "\n";
    return 0;
}

}  // namespace app
