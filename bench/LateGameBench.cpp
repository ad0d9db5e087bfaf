// How fast the game simulates a busy late game: every station, every look and every
// decoration bought, twenty cars on the road (or forty, as a ten-hour game has), the crowd out and the staff at work, stepped
// at the default 60 frames a second. The figure designers care about is game seconds per
// wall second on one core: a ten-hour simulation of several seeds should take a minute.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>

#include "BusySite.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/ambient/GeneratePedestrians.h"
#include "game/ambient/PedestrianMovement.h"
#include "game/state/SaveHelper.h"
#include "game/state/SaveManager.h"
#include "game/traffic/CarMovement.h"
#include "game/traffic/CarSpawner.h"

namespace {

// This thread's CPU time: what one core spends, however busy the machine is.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The busy site's save with the shop sold out: three looks on each of the eight cards and
// the six decorations.
struct LateGame : bench::BusySite {
    LateGame(const std::string& store, int cars) : BusySite(store, cars) {
        game::SaveState s = game::SaveHelper::Deserialize(device.store.Get("RoadsideSave").value_or("")).value_or(game::SaveState{});
        for (int i = 0; i < 5; ++i) s.stationVanityDeatils.push_back({0, 3, 0, 0, 15});
        for (int i = 0; i < 3; ++i) s.envVanityDeatils.push_back({0, 3, 0, 0, 15});
        s.buyItemIndex = {0, 1, 2, 3, 4, 5};
        device.store.Set("RoadsideSave", game::SaveHelper::Serialize(s));
    }
};

void RunLateGame(benchmark::State& st, int cars) {
    LateGame g(bench::TempStore("late.db"), cars);
    g.Frame();  // opens the scene
    game::CarSpawner::Insatnce->SpawnCar(cars - game::SaveManager::Instance->state.CarsToSpawn);
    const int crowd = game::GeneratePedestrians::instance->maxPedestrians;
    for (int i = 0; i < 60 * 600 && static_cast<int>(game::PedestrianMovement::Walking().size()) < crowd; ++i) g.Frame();
    constexpr int kFrames = 60 * 30;  // half a game minute an iteration
    double gameSeconds = 0, wallSeconds = 0, cpuSeconds = 0;
    for (auto _ : st) {
        const double t0 = g.rt.time.time;
        auto w0 = std::chrono::steady_clock::now();
        const double c0 = CpuSeconds();
        for (int i = 0; i < kFrames; ++i) g.Frame();
        cpuSeconds += CpuSeconds() - c0;
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        gameSeconds += g.rt.time.time - t0;
    }
    st.counters["gameSecondsPerWallSecond"] = gameSeconds / wallSeconds;
    // Per core: the same over the CPU time the frames took.
    st.counters["gameSecondsPerCpuSecond"] = gameSeconds / cpuSeconds;
    st.counters["cars"] = static_cast<double>(game::CarMovement::InPlay().size());
    st.counters["pedestrians"] = static_cast<double>(game::PedestrianMovement::Walking().size());
    st.counters["busySlots"] = g.BusySlots();
    // The pairs the physics tracks at the end: what the collision layers keep it from.
    st.counters["contacts"] = static_cast<double>(g.rt.physics().contactCount());
}

void BM_LateGameGameSecondsPerWallSecond(benchmark::State& st) { RunLateGame(st, 20); }
BENCHMARK(BM_LateGameGameSecondsPerWallSecond)->Unit(benchmark::kMillisecond)->Iterations(10);

// The road of a ten-hour game: 35 to 40 cars, where the physics weighs most.
void BM_LateGameCars(benchmark::State& st) { RunLateGame(st, static_cast<int>(st.range(0))); }
BENCHMARK(BM_LateGameCars)->ArgName("cars")->Arg(40)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
