// The interface drawn from the pixels kept of it must look as it does drawn straight into
// the window: in play (cars paying, coins flying, counters ticking), with a panel sliding
// open, a pressed button squashed, and a scrolled list clipped to its view. Two renderers
// share one GL context: one keeps its interface from frame to frame, the other draws it
// afresh; both draw the same frames and their pictures are compared. The kept one lays its
// wholly opaque tiles under the scene and the rest over it, so this checks that as well.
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
#include "app/Taps.h"
#include "game/scene/Content.h"
#include "game/state/SaveHelper.h"
#include "platform/Logs.h"
#include "platform/SqliteStore.h"
#include "render/GlWindow.h"
#include "render/Renderer.h"

namespace {

namespace fs = std::filesystem;

// Pixels with a channel more than `levels` apart, and the largest difference.
struct Diff {
    int worst = 0;
    int pixels = 0;
};

Diff Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int levels) {
    Diff d;
    for (size_t i = 0; i < a.size(); i += 4) {
        int px = 0;
        for (size_t k = 0; k < 3; ++k) px = std::max(px, std::abs(static_cast<int>(a[i + k]) - static_cast<int>(b[i + k])));
        d.worst = std::max(d.worst, px);
        if (px > levels) ++d.pixels;
    }
    return d;
}

class InterfaceCache : public ::testing::Test {
protected:
    fs::path dir;
    render::GlWindow window;
    render::Renderer kept, straight;
    bool ready = false;

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        std::string t = (fs::temp_directory_path() / "roadside-uicache-XXXXXX").string();
        ASSERT_NE(mkdtemp(t.data()), nullptr);
        dir = t;
        render::WindowOptions wo;
        wo.vsync = false;
        render::RendererOptions ro;
        ro.quality = render::Quality::Low;
        std::string error;
        ready = window.Open(wo, error) && kept.Init(ro, error) && straight.Init(ro, error);
        straight.SetInterfaceCache(false);
        // A game under way with coins to spend, so that the panels offer what they sell.
        game::SaveState save;
        save.isGameStarted = true;
        save.stationsUnlocked = {0};
        save.totalCoins = 5000;
        save.totalDiamonds = 50;
        platform::SqliteStore store((dir / "save.db").string());
        store.Set(game::SaveKeySetting(), game::SaveHelper::Serialize(save));
    }
    void TearDown() override { fs::remove_all(dir); }

    // Plays `frames` frames from the game scene on, `act` feeding the player's input before
    // each; every `every` frames both pictures are compared. Both renderers draw every
    // frame: the kept one so that it follows each change as it does in the window.
    void Play(int frames, int every, const std::function<void(engine::Runtime&, int)>& act, int warmUp = 60) {
        if (!ready) GTEST_SKIP() << "no GL ES 3.0 context";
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
        for (int i = 0; i < warmUp; ++i) game.Frame(step);
        int compared = 0, fewerDraws = 0, underlaid = 0;
        for (int i = 0; i < frames; ++i) {
            act(rt, i);
            game.Frame(step);
            kept.Render(rt);
            if (i % every != 0) continue;
            const std::vector<uint8_t> a = render::ReadFrame(size.x, size.y);
            straight.Render(rt);
            const std::vector<uint8_t> b = render::ReadFrame(size.x, size.y);
            // Kept pixels are rounded to 8 bits once more than drawn ones: a level or two
            // off. Drawn into a texture rather than the window, the rasteriser may also
            // pair other pixels for the smoothing of a letter's edge, which moves the odd
            // pixel of a stem further; a tile left stale is hundreds.
            const Diff d = Compare(a, b, 3);
            ASSERT_LE(d.pixels, 64) << "frame " << i << ", worst " << d.worst;
            ++compared;
            // Frames that drew nothing of the interface again: it really was kept.
            if (kept.stats().drawCalls < straight.stats().drawCalls) ++fewerDraws;
            // And frames whose opaque tiles went under the scene: that path was compared too.
            if (kept.stats().underlaidTiles > 0) ++underlaid;
        }
        EXPECT_GT(compared, 0);
        EXPECT_GT(fewerDraws, 0);
        EXPECT_GT(underlaid, 0);
    }
};

// Cars at the pump by then: payments float up and coins fly to the counter.
TEST_F(InterfaceCache, InPlay) {
    Play(300, 3, [](engine::Runtime&, int) {}, 600);
}

TEST_F(InterfaceCache, PanelSlidingOpen) {
    app::PanelOpener opener(0);
    Play(90, 2, [&](engine::Runtime& rt, int) { opener.BeforeFrame(rt); });
}

TEST_F(InterfaceCache, PressedButtonAndScrolledList) {
    app::ShopOpener shop(0);
    app::Tapper finger;
    Play(160, 2, [&](engine::Runtime& rt, int i) {
        if (i < 60) {
            // Holds a finger on the settings button (squashed while pressed), then lets go
            // off it.
            if (i == 0) {
                auto at = app::UiPoint(rt, *rt.Find("SettingsButton"));
                ASSERT_TRUE(at.has_value());
                finger.Drag(*at, *at + glm::vec2(200.0f, 0.0f), 40);
            }
            finger.BeforeFrame(rt);
        } else if (i < 120) {
            shop.BeforeFrame(rt);
        } else {
            // Scrolls the shop's list: its cards move under the clip of its view.
            if (i == 120) {
                const glm::vec2 mid(static_cast<float>(rt.screen.width) * 0.5f, static_cast<float>(rt.screen.height) * 0.45f);
                finger.Drag(mid, mid + glm::vec2(0.0f, 250.0f), 20);
            }
            finger.BeforeFrame(rt);
        }
    });
}

}  // namespace
#endif
