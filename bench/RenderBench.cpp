// One frame of the game scene drawn at 540x960 with no display (Mesa's software GL under
// SDL's offscreen driver unless a display is set), at each quality level: the median over
// 300 frames after a warm-up, and the draw calls a frame takes, its triangles (all passes;
// shadow_triangles of them in the shadow passes) and the mesh objects drawn from their
// coarse cut (coarse), and the 8-pixel tiles of the interface drawn under the scene as
// opaque (ui_underlaid_tiles), and the share of the window's pixels a frame draws again
// on average (redrawn_share: 1 when every frame is drawn whole; the window here keeps its
// pixels, so only what moved is drawn over last frame's picture).
//
// Each frame is then presented, outside its time: present_ms is the median of that, and
// cpu_ms counts it. submit_ms is the median time the frame takes to be handed to GL, before
// waiting for GL to finish it: what this thread does before the rasteriser can start.
//
// Budgets, at 540x960 on two cores of llvmpipe (LP_NUM_THREADS=2 taskset -c 0,1): low at
// most 6 ms median, medium at most 12 ms; high is reported beside them (all cores). A run
// over budget says so in its "over_budget" counter (1) rather than failing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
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
#include "render/Quality.h"
#include "render/Renderer.h"
#endif

namespace {

#ifdef ROADSIDE_HAS_FRONTEND
using render::Quality;
#else
enum class Quality { Low, Medium, High };
#endif

// CPU seconds of the whole process so far. The untimed game step between frames counts
// too; it is small beside a frame.
double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Median milliseconds a frame may take on two cores; 0: no budget.
double BudgetMs(Quality q) { return q == Quality::Low ? 6.0 : q == Quality::Medium ? 12.0 : 0.0; }

// The frame of a game opened from the store at `storePath`.
void RenderScene(benchmark::State& state, const std::string& storePath, Quality quality, bool uiCache = true,
                 bool keepPicture = true, bool keepInTarget = false) {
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
    render::RendererOptions ro;
    ro.quality = quality;
    if (keepInTarget) ro.keepInTarget = true;
    if (!window.Open(wo, error) || !renderer.Init(ro, error)) {
        state.SkipWithError(("no GL ES 3.0 context: " + error).c_str());
        for (auto _ : state) {
        }
        return;
    }
    renderer.SetInterfaceCache(uiCache);
    if (!keepPicture) renderer.SetKeepPicture(false);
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
        window.Swap();
    }

    std::vector<double> ms, present, submitMs;
    double redrawn = 0;
    const double windowPixels = static_cast<double>(size.x) * static_cast<double>(size.y);
    const double cpu0 = CpuSeconds();
    for (auto _ : state) {
        game.Frame(step);  // the scene moves on between frames, untimed
        auto t0 = std::chrono::steady_clock::now();
        renderer.Render(rt);
        submitMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        glFinish();
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1e3);
        // Presented as the game presents it, timed apart: nothing under the offscreen
        // driver, the image put to the server in an X window.
        t0 = std::chrono::steady_clock::now();
        window.Swap();
        present.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        redrawn += static_cast<double>(renderer.stats().redrawnPixels) / windowPixels;
    }
    std::nth_element(ms.begin(), ms.begin() + static_cast<long>(ms.size() / 2), ms.end());
    // CPU time a frame takes, all threads: what a busy machine cannot hide.
    state.counters["cpu_ms"] = (CpuSeconds() - cpu0) * 1e3 / static_cast<double>(ms.size());
    const double median = ms[ms.size() / 2];
    std::nth_element(present.begin(), present.begin() + static_cast<long>(present.size() / 2), present.end());
    state.counters["present_ms"] = present[present.size() / 2];
    std::nth_element(submitMs.begin(), submitMs.begin() + static_cast<long>(submitMs.size() / 2), submitMs.end());
    state.counters["submit_ms"] = submitMs[submitMs.size() / 2];
    state.counters["median_ms"] = median;
    if (BudgetMs(quality) > 0) state.counters["over_budget"] = median > BudgetMs(quality) ? 1 : 0;
    state.counters["msaa"] = renderer.settings().msaaSamples;
    state.counters["scene_scale"] = renderer.settings().sceneScale;
    state.counters["draw_calls"] = renderer.stats().drawCalls;
    state.counters["instances"] = renderer.stats().instances;
    state.counters["triangles"] = renderer.stats().triangles;
    state.counters["culled"] = renderer.stats().culled;
    state.counters["shadow_triangles"] = renderer.stats().shadowTriangles;
    state.counters["coarse"] = renderer.stats().coarse;
    state.counters["ui_underlaid_tiles"] = renderer.stats().underlaidTiles;
    state.counters["redrawn_share"] = redrawn / static_cast<double>(ms.size());
#endif
}

// The frame of a game opened from a store holding `save`.
void RenderSave(benchmark::State& state, const game::SaveState& save, Quality q, bool uiCache = true,
                bool keepPicture = true, bool keepInTarget = false) {
    std::string dir = (std::filesystem::temp_directory_path() / "roadside-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        state.SkipWithError("no temporary folder");
        for (auto _ : state) {
        }
        return;
    }
    const std::string path = dir + "/save.db";
    {
        platform::SqliteStore store(path);
        store.Set(game::SaveKeySetting(), game::SaveHelper::Serialize(save));
    }
    RenderScene(state, path, q, uiCache, keepPicture, keepInTarget);
    std::filesystem::remove_all(dir);
}

// The frame a player sees most: the first station at work, the tutorial read.
void BM_RenderGameScene(benchmark::State& state, Quality q) {
    game::SaveState save;
    save.isGameStarted = true;
    save.stationsUnlocked = {0};
    RenderSave(state, save, q);
}

// The same frame with the interface drawn straight into the window every frame, none of
// it kept from the frame before: what keeping it saves.
void BM_RenderGameSceneUiUncached(benchmark::State& state, Quality q) {
    game::SaveState save;
    save.isGameStarted = true;
    save.stationsUnlocked = {0};
    RenderSave(state, save, q, false);
}

// The same frame drawn whole every time, none of last frame's picture kept: what keeping it
// saves.
void BM_RenderGameSceneRedrawnWhole(benchmark::State& state, Quality q) {
    game::SaveState save;
    save.isGameStarted = true;
    save.stationsUnlocked = {0};
    RenderSave(state, save, q, true, false);
}

// The same frame as a window that does not keep its pixels draws it: kept in a target of
// its own, drawn over where something moved, and copied into the window whole.
void BM_RenderGameSceneKeptApart(benchmark::State& state, Quality q) {
    game::SaveState save;
    save.isGameStarted = true;
    save.stationsUnlocked = {0};
    RenderSave(state, save, q, true, true, true);
}

// Every station working, every look and every decoration of the shop bought: the most the
// scene ever holds.
void BM_RenderDressedScene(benchmark::State& state, Quality q) {
    game::SaveState save;
    save.isGameStarted = true;
    save.stationsUnlocked = {0, 1, 2, 3, 4};
    save.starCount = 8;
    save.stationVanityDeatils.assign(5, {0, 3, 100, 9, 15});
    save.envVanityDeatils.assign(3, {0, 3, 100, 9, 15});
    for (int i = 0; i < 6; ++i) save.buyItemIndex.push_back(i);
    RenderSave(state, save, q);
}

// A first launch: the tutorial's panel over the station, the most interface a frame draws.
void BM_RenderFirstLaunch(benchmark::State& state, Quality q) { RenderScene(state, ":memory:", q); }

#define ROADSIDE_RENDER_BENCH(fn, level, q) \
    BENCHMARK_CAPTURE(fn, level, q)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond)
ROADSIDE_RENDER_BENCH(BM_RenderGameScene, low, Quality::Low);
ROADSIDE_RENDER_BENCH(BM_RenderGameScene, medium, Quality::Medium);
ROADSIDE_RENDER_BENCH(BM_RenderGameScene, high, Quality::High);
ROADSIDE_RENDER_BENCH(BM_RenderDressedScene, low, Quality::Low);
ROADSIDE_RENDER_BENCH(BM_RenderDressedScene, medium, Quality::Medium);
ROADSIDE_RENDER_BENCH(BM_RenderDressedScene, high, Quality::High);
ROADSIDE_RENDER_BENCH(BM_RenderFirstLaunch, low, Quality::Low);
ROADSIDE_RENDER_BENCH(BM_RenderGameSceneUiUncached, low, Quality::Low);
ROADSIDE_RENDER_BENCH(BM_RenderGameSceneUiUncached, medium, Quality::Medium);
ROADSIDE_RENDER_BENCH(BM_RenderGameSceneRedrawnWhole, low, Quality::Low);
ROADSIDE_RENDER_BENCH(BM_RenderGameSceneRedrawnWhole, medium, Quality::Medium);
ROADSIDE_RENDER_BENCH(BM_RenderGameSceneKeptApart, low, Quality::Low);

}  // namespace
