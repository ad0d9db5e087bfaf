// One frame of game logic with the whole site alive: every station bought and busy, twenty
// cars on the road, the full crowd of pedestrians out and every station's staff at work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

#include "BusySite.h"
#include "engine/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/ambient/GeneratePedestrians.h"
#include "game/ambient/NpcCharacters.h"
#include "game/ambient/PedestrianMovement.h"
#include "game/scene/Scenes.h"
#include "game/state/SaveHelper.h"
#include "game/stations/GasStationManager.h"
#include "game/stations/GasStationSlots.h"
#include "game/state/SaveManager.h"
#include "game/traffic/CarMovement.h"
#include "game/traffic/CarSpawner.h"
#include "platform/LocalDevice.h"
#include "platform/Logs.h"

namespace {

using bench::TempStore;

constexpr int kCars = 20;

struct LivelySite : bench::BusySite {
    LivelySite(const std::string& store, uint64_t seed) : BusySite(store, kCars, seed) {}
    int Pedestrians() const { return static_cast<int>(game::PedestrianMovement::Walking().size()); }
};

void BM_FrameWithPeopleOfTheSite(benchmark::State& st) {
    // Services never end, so a car bound for a full station waits at the decision point
    // and holds up the road behind it; whether every slot fills first is down to the
    // draws. Take the first seed whose site fills every slot.
    std::unique_ptr<LivelySite> site;
    uint64_t seed = 1;
    for (; seed <= 16; ++seed) {
        site.reset();
        site = std::make_unique<LivelySite>(TempStore("lively.db"), seed);
        site->Frame();  // opens the scene
        // The save allows fewer cars than this; the rest join the road without being saved.
        game::CarSpawner::Insatnce->SpawnCar(kCars - game::SaveManager::Instance->state.CarsToSpawn);
        for (int i = 0; i < 60 * 240 && site->BusySlots() < 9; ++i) site->Frame();
        if (site->BusySlots() == 9) break;
    }
    LivelySite& g = *site;
    const int crowd = game::GeneratePedestrians::instance->maxPedestrians;
    // Then until the whole crowd is out, a few minutes of game time.
    for (int i = 0; i < 60 * 600 && g.Pedestrians() < crowd; ++i) g.Frame();
    for (int i = 0; i < 60 * 20; ++i) g.Frame();
    bench::TimeFrames(st, g);
    st.counters["cars"] = static_cast<double>(game::CarMovement::InPlay().size());
    st.counters["pedestrians"] = g.Pedestrians();
    st.counters["staff"] = static_cast<double>(game::NpcCharacters::Working().size());
    st.counters["busySlots"] = g.BusySlots();
    st.counters["seed"] = static_cast<double>(seed);
    st.counters["colliders"] = static_cast<double>(g.rt.physics().colliderCount());
}
BENCHMARK(BM_FrameWithPeopleOfTheSite)->Unit(benchmark::kMicrosecond)->Iterations(20000);

}  // namespace
