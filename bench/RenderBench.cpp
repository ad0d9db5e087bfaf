// One frame of the game scene drawn at 540x960 with no display (Mesa's software GL under
// SDL's offscreen driver unless a display is set): the median over 300 frames after a
// warm-up, and the draw calls a frame takes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/Game.h"
#include "app/Options.h"
#include "game/scene/Content.h"
#include "game/state/SaveHelper.h"
#include "platform/Logs.h"
#include "platform/SqliteStore.h"

#ifdef ROADSIDE_HAS_FRONTEND
#include "render/GlWindow.h"
#include "render/Renderer.h"
#endif

namespace {

// The frame of a game opened from the store at `storePath`.
void RenderScene(benchmark::State& state, const std::string& storePath) {
#ifndef ROADSIDE_HAS_FRONTEND
    state.SkipWithError("built without the window front end");
    for (auto _ : state) {
    }
#else
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    render::GlWindow window;
    render::WindowOptions wo;
    wo.vsync = false;
    std::string error;
    render::Renderer renderer;
    if (!window.Open(wo, error) || !renderer.Init(render::RendererOptions{}, error)) {
        state.SkipWithError(("no GL ES 3.0 context: " + error).c_str());
        for (auto _ : state) {
        }
        return;
    }
    app::Options options;
    options.storePath = storePath;
    platform::MemoryLog log;
    app::Game game(options, &log);
    engine::Runtime& rt = game.runtime();
    glm::ivec2 size = window.drawableSize();
    rt.screen = {size.x, size.y};
    const float step = 1.0f / 60.0f;
    // Into the game scene with its first cars on the road, not drawing yet.
    while (!game.inGameScene() && rt.time.time < 30) game.Frame(step);
    for (int i = 0; i < 300; ++i) game.Frame(step);
    for (int i = 0; i < 30; ++i) {
        renderer.Render(rt);
        glFinish();
    }

    std::vector<double> ms;
    for (auto _ : state) {
        game.Frame(step);  // the scene moves on between frames, untimed
        auto t0 = std::chrono::steady_clock::now();
        renderer.Render(rt);
        glFinish();
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1e3);
    }
    std::nth_element(ms.begin(), ms.begin() + static_cast<long>(ms.size() / 2), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["draw_calls"] = renderer.stats().drawCalls;
    state.counters["instances"] = renderer.stats().instances;
#endif
}

void BM_RenderGameScene(benchmark::State& state) { RenderScene(state, ":memory:"); }

// Every station working, every look and every decoration of the shop bought: the most the
// scene ever holds.
void BM_RenderDressedScene(benchmark::State& state) {
    std::string dir = (std::filesystem::temp_directory_path() / "roadside-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        state.SkipWithError("no temporary folder");
        for (auto _ : state) {
        }
        return;
    }
    const std::string path = dir + "/save.db";
    {
        game::SaveState save;
        save.stationsUnlocked = {0, 1, 2, 3, 4};
        save.starCount = 8;
        save.stationVanityDeatils.assign(5, {0, 3, 100, 9, 15});
        save.envVanityDeatils.assign(3, {0, 3, 100, 9, 15});
        for (int i = 0; i < 6; ++i) save.buyItemIndex.push_back(i);
        platform::SqliteStore store(path);
        store.Set(game::SaveKeySetting(), game::SaveHelper::Serialize(save));
    }
    RenderScene(state, path);
    std::filesystem::remove_all(dir);
}

BENCHMARK(BM_RenderGameScene)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderDressedScene)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
