// One frame of game logic with every station open and every slot busy, and the speed of
// a headless hour of autoplay.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <unistd.h>
#include <vector>

#include "BusySite.h"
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

using bench::BusySite;
using bench::TempStore;

void BM_FrameAllStationsBusy(benchmark::State& st) {
    BusySite g(TempStore("busy.db"), 16);  // more cars than slots: a queue waits
    for (int i = 0; i < 60 * 240 && g.BusySlots() < 9; ++i) g.Frame();  // until every slot has its car
    for (int i = 0; i < 60 * 20; ++i) g.Frame();  // and every car has driven in
    bench::TimeFrames(st, g);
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
