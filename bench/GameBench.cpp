// One frame of game logic with every station open and every slot busy, and the speed of
// a headless hour of autoplay.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <unistd.h>
#include <vector>

#include "app/Autoplay.h"
#include "engine/Runtime.h"
#include "game/scene/Scenes.h"
#include "game/state/SaveHelper.h"
#include "game/state/SaveManager.h"
#include "game/stations/GasStationManager.h"
#include "game/stations/GasStationSlots.h"
#include "platform/LocalDevice.h"
#include "platform/Logs.h"

namespace {

std::string TempStore(const char* name) {
    auto dir = std::filesystem::temp_directory_path() / ("roadside-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto path = dir / name;
    std::filesystem::remove(path);
    return path.string();
}

struct BusyGame {
    platform::MemoryLog log;
    platform::LocalDevice device;
    engine::Runtime rt;

    explicit BusyGame(const std::string& store) : device(Options(store, &log)) {
        device.Install();
        game::SaveState s;
        s.stationsUnlocked = {0, 1, 2, 3, 4};
        s.starCount = 5;
        s.CarsToSpawn = 16;  // more cars than slots: every slot busy, a queue waiting
        // Services that never end, so every slot fills and stays busy while we measure.
        for (int i = 0; i < 5; ++i) s.gasStationDetails.push_back({false, 1, 1, 0, 1e6f, 10, 40});
        device.store.Set("RoadsideSave", game::SaveHelper::Serialize(s));
        rt.RegisterScene(game::kGameSceneIndex, "Game", game::BuildGameScene);
        rt.LoadScene(game::kGameSceneIndex);
    }
    ~BusyGame() { platform::Services::Install(nullptr); }
    static platform::LocalDeviceOptions Options(const std::string& store, platform::Log* log) {
        platform::LocalDeviceOptions o;
        o.storePath = store;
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

void BM_FrameAllStationsBusy(benchmark::State& st) {
    BusyGame g(TempStore("busy.db"));
    for (int i = 0; i < 60 * 240 && g.BusySlots() < 9; ++i) g.Frame();  // until every slot has its car
    for (int i = 0; i < 60 * 20; ++i) g.Frame();  // and every car has driven in
    std::vector<double> micros;
    for (auto _ : st) {
        auto t0 = std::chrono::steady_clock::now();
        g.Frame();
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(micros.begin(), micros.end());
    st.counters["p50_us"] = micros[micros.size() / 2];
    st.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    st.counters["busySlots"] = g.BusySlots();
    st.counters["slots"] = static_cast<double>(game::GasStationManager::instance->unlockedSlots.size());
}
BENCHMARK(BM_FrameAllStationsBusy)->Unit(benchmark::kMicrosecond)->Iterations(20000);

void BM_HeadlessHourOfAutoplay(benchmark::State& st) {
    for (auto _ : st) {
        platform::MemoryLog log;
        platform::LocalDeviceOptions o;
        o.storePath = TempStore("hour.db");
        o.log = &log;
        platform::LocalDevice device(o);
        device.Install();
        engine::Runtime rt;
        game::RegisterScenes(rt);
        app::AutoplayBot bot;
        auto t0 = std::chrono::steady_clock::now();
        while (rt.time.time < 3600) {
            if (rt.activeScene() && rt.activeScene()->buildIndex() == game::kGameSceneIndex) bot.BeforeFrame(rt);
            device.queue.Advance(1.0 / 60);
            rt.Step(1.0f / 60);
        }
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        st.counters["gameSecondsPerWallSecond"] = rt.time.time / wall;
        platform::Services::Install(nullptr);
    }
}
BENCHMARK(BM_HeadlessHourOfAutoplay)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
