#include "app/Headless.h"

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <ostream>
#include <vector>

#include "app/Game.h"
#include "game/state/SaveManager.h"

namespace app {

namespace {

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    size_t k = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

}  // namespace

int RunHeadless(const Options& options, std::ostream& out) {
    Game game(options);
    engine::Runtime& rt = game.runtime();
    std::vector<double> frameMicros;
    frameMicros.reserve(static_cast<size_t>(options.gameSeconds / options.frameStep) + 16);

    auto wallStart = std::chrono::steady_clock::now();
    while (rt.time.time < options.gameSeconds) {
        auto t0 = std::chrono::steady_clock::now();
        game.Frame(options.frameStep);
        auto t1 = std::chrono::steady_clock::now();
        frameMicros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    game.Quit();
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
    j["frameMicros"] = {{"median", Percentile(frameMicros, 0.5)}, {"p99", Percentile(frameMicros, 0.99)}};
    out << j.dump() << "\n";
    return 0;
}

}  // namespace app
