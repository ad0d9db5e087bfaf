#pragma once
// The game scene with every station bought and services that never end, so that every slot
// fills and stays busy while a benchmark measures frames.
#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>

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

}  // namespace bench
