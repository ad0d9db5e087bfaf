// One frame of the game scene drawn at 540x960 with no display (Mesa's software GL under
// SDL's offscreen driver unless a display is set): the median over 300 frames after a
// warm-up, and the draw calls a frame takes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "app/Game.h"
#include "app/Options.h"
#include "platform/Logs.h"

#ifdef ROADSIDE_HAS_FRONTEND
#include "render/GlWindow.h"
#include "render/Renderer.h"
#endif

namespace {

void BM_RenderGameScene(benchmark::State& state) {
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
    options.storePath = ":memory:";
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

BENCHMARK(BM_RenderGameScene)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
