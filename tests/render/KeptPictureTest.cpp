// Where the window keeps its pixels (or the picture is kept in a target of its own and
// copied in), each frame is drawn only where something moved or changed its look, over the
// last frame's picture. That picture must be exactly what
// drawing the frame whole gives: cars driving in and paying, coins flying, people walking,
// panels sliding open over the station. Every few frames the kept picture is read, then the
// same frame is drawn whole by the same renderer and the two compared pixel for pixel;
// between comparisons the frames build on each other's pictures.
#ifdef ROADSIDE_TESTS_HAVE_GL
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/OpenPanel.h"
#include "app/Options.h"
#include "game/scene/Content.h"
#include "game/state/SaveHelper.h"
#include "platform/Logs.h"
#include "platform/SqliteStore.h"
#include "render/GlWindow.h"
#include "render/Renderer.h"

namespace {

namespace fs = std::filesystem;

struct Case {
    const char* name;
    render::Quality quality;
    int warmUp;  // frames played before the first drawn
    bool openPanel;
    bool ownTarget = false;  // kept in a target of its own and copied into the window
    // In an X window (skipped with no DISPLAY), presented after every frame: the window's
    // pixels must outlast presenting them.
    bool xWindow = false;
};

class KeptPicture : public ::testing::TestWithParam<Case> {
protected:
    fs::path dir;
    render::GlWindow window;
    render::Renderer renderer;
    bool ready = false;

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        std::string t = (fs::temp_directory_path() / "roadside-kept-XXXXXX").string();
        ASSERT_NE(mkdtemp(t.data()), nullptr);
        dir = t;
        render::WindowOptions wo;
        wo.vsync = false;
        render::RendererOptions ro;
        ro.quality = GetParam().quality;
        ro.keepInTarget = GetParam().ownTarget;
        std::string error;
        if (GetParam().xWindow) {
            const char* display = std::getenv("DISPLAY");
            if (!display || !*display) return;
            const char* was = std::getenv("SDL_VIDEODRIVER");
            const std::string driver = was ? was : "";
            setenv("SDL_VIDEODRIVER", "x11", 1);
            ready = window.Open(wo, error) && renderer.Init(ro, error);
            if (was) {
                setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
            } else {
                unsetenv("SDL_VIDEODRIVER");
            }
        } else {
            ready = window.Open(wo, error) && renderer.Init(ro, error);
        }
        game::SaveState save;
        save.isGameStarted = true;
        save.stationsUnlocked = {0};
        save.totalCoins = 5000;
        platform::SqliteStore store((dir / "save.db").string());
        store.Set(game::SaveKeySetting(), game::SaveHelper::Serialize(save));
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_P(KeptPicture, IsWhatDrawingTheFrameWholeGives) {
    const Case& c = GetParam();
    if (!ready) GTEST_SKIP() << (c.xWindow ? "no X display or no GL ES 3.0 context there" : "no GL ES 3.0 context");
    if (!renderer.keepsPicture()) GTEST_SKIP() << "this window does not keep its pixels";
    if (c.xWindow) {
        // Mesa's software rasteriser can keep a window's pixels: it is then drawn over in
        // place, with no picture kept apart.
        const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        if (name && std::string(name).find("llvmpipe") != std::string::npos) {
            EXPECT_TRUE(render::WindowKeepsPixels());
        }
    }
    app::Options options;
    options.storePath = (dir / "save.db").string();
    platform::MemoryLog log;
    app::Game game(options, &log);
    engine::Runtime& rt = game.runtime();
    const glm::ivec2 size = window.drawableSize();
    rt.screen = {size.x, size.y};
    const float step = 1.0f / 60.0f;
    while (!game.inGameScene() && rt.time.time < 30) game.Frame(step);
    ASSERT_TRUE(game.inGameScene());
    for (int i = 0; i < c.warmUp; ++i) game.Frame(step);
    app::PanelOpener opener(0);
    const long long whole = static_cast<long long>(size.x) * size.y;
    int compared = 0, partial = 0;
    for (int i = 0; i < 240; ++i) {
        if (c.openPanel && i >= 60) opener.BeforeFrame(rt);
        game.Frame(step);
        renderer.Render(rt);
        if (renderer.stats().redrawnPixels < whole) ++partial;
        if (i % 4 != 3) {
            if (c.xWindow) window.Swap();
            continue;
        }
        const std::vector<uint8_t> kept = render::ReadFrame(size.x, size.y);
        renderer.SetKeepPicture(false);
        renderer.Render(rt);
        renderer.SetKeepPicture(true);
        const std::vector<uint8_t> drawn = render::ReadFrame(size.x, size.y);
        if (c.xWindow) window.Swap();
        int differ = 0;
        glm::ivec4 box(size.x, size.y, -1, -1);
        for (size_t p = 0; p < kept.size(); p += 4) {
            if (kept[p] == drawn[p] && kept[p + 1] == drawn[p + 1] && kept[p + 2] == drawn[p + 2]) continue;
            ++differ;
            const int x = static_cast<int>((p / 4) % static_cast<size_t>(size.x)), y = static_cast<int>((p / 4) / static_cast<size_t>(size.x));
            box = {std::min(box.x, x), std::min(box.y, y), std::max(box.z, x), std::max(box.w, y)};
        }
        ASSERT_EQ(differ, 0) << "frame " << i << ": pixels from (" << box.x << ", " << box.y << ") to (" << box.z << ", "
                             << box.w << "), top down";
        ++compared;
    }
    EXPECT_GT(compared, 0);
    // It really drew less than the whole window on most frames.
    EXPECT_GT(partial, 120);
}

INSTANTIATE_TEST_SUITE_P(Frames, KeptPicture,
                         ::testing::Values(Case{"InPlayLow", render::Quality::Low, 600, false},
                                           Case{"InPlayMedium", render::Quality::Medium, 600, false},
                                           Case{"PanelOpeningLow", render::Quality::Low, 60, true},
                                           Case{"InPlayLowOwnTarget", render::Quality::Low, 600, false, true},
                                           Case{"InPlayLowXWindow", render::Quality::Low, 600, false, false, true},
                                           Case{"PanelOpeningMediumXWindow", render::Quality::Medium, 60, true, false, true}),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

}  // namespace
#endif
