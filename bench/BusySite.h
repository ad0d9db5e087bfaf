#pragma once
// The game scene with every station bought and services that never end, so that every slot
// fills and stays busy while a benchmark measures frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/Runtime.h"
#include "game/scene/Scenes.h"
#include "game/state/SaveHelper.h"
#include "game/stations/GasStationManager.h"
#include "game/stations/GasStationSlots.h"
#include "platform/LocalDevice.h"
#include "platform/Logs.h"

namespace bench {

// A fresh database file in this run's own temporary folder.
inline std::string TempStore(const char* name) {
    auto dir = std::filesystem::temp_directory_path() / ("roadside-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto path = dir / name;
    std::filesystem::remove(path);
    return path.string();
}

struct BusySite {
    platform::MemoryLog log;
    platform::LocalDevice device;
    engine::Runtime rt;

    BusySite(const std::string& store, int cars, uint64_t seed = 1) : device(Options(store, seed, &log)) {
        device.Install();
        game::SaveState s;
        s.isGameStarted = true;
        s.stationsUnlocked = {0, 1, 2, 3, 4};
        s.starCount = 5;
        s.CarsToSpawn = cars;
        for (int i = 0; i < 5; ++i) s.gasStationDetails.push_back({false, 1, 1, 0, 1e6f, 10, 40});
        device.store.Set("RoadsideSave", game::SaveHelper::Serialize(s));
        rt.RegisterScene(game::kGameSceneIndex, "Game", game::BuildGameScene);
        rt.LoadScene(game::kGameSceneIndex);
    }
    ~BusySite() { platform::Services::Install(nullptr); }
    static platform::LocalDeviceOptions Options(const std::string& store, uint64_t seed, platform::Log* log) {
        platform::LocalDeviceOptions o;
        o.storePath = store;
        o.seed = seed;
        o.log = log;
        return o;
    }
    void Frame(float dt = 1.0f / 60) {
        device.queue.Advance(dt);
        rt.Step(dt);
    }
    int BusySlots() const {
        int n = 0;
        if (!game::GasStationManager::instance) return 0;
        for (const auto& s : game::GasStationManager::instance->unlockedSlots) n += s && s->carSlotBusy;
        return n;
    }
};

// Times one frame of the site per iteration and reports the median and p99 in µs.
inline void TimeFrames(benchmark::State& st, BusySite& site) {
    std::vector<double> micros;
    for (auto _ : st) {
        auto t0 = std::chrono::steady_clock::now();
        site.Frame();
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(micros.begin(), micros.end());
    st.counters["p50_us"] = micros[micros.size() / 2];
    st.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

}  // namespace bench
