#pragma once
// What the tests drawing the game scene start from: a window with no display, a store
// holding a game already under way (the first station open, coins to spend) in a directory
// of its own that goes with it, and that game opened from it and played into its game scene.
#include <cstdlib>
#include <glm/glm.hpp>
#include <string>

#include "app/Game.h"
#include "app/Options.h"
#include "game/state/SaveHelper.h"
#include "platform/Logs.h"
#include "platform/SqliteStore.h"
#include "platform/TempDir.h"
#include "render/GlWindow.h"

namespace render_test {

// A window of SDL's offscreen driver (unless the environment names another), with no
// sound device and no wait for a display's refresh.
inline bool OpenTestWindow(render::GlWindow& window, std::string& error) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    render::WindowOptions wo;
    wo.vsync = false;
    return window.Open(wo, error);
}

class StartedGameStore {
public:
    explicit StartedGameStore(double coins, double diamonds = 0) {
        game::SaveState save;
        save.isGameStarted = true;
        save.stationsUnlocked = {0};
        save.totalCoins = coins;
        save.totalDiamonds = diamonds;
        platform::SqliteStore store(path());
        store.Set(game::SaveKeySetting(), game::SaveHelper::Serialize(save));
    }
    std::string path() const { return dir_ / "save.db"; }

private:
    platform_test::TempDir dir_;
};

// The game of `storePath` on a screen of `size`, stepped at 60 frames a second.
class GameInPlay {
public:
    static constexpr float kStep = 1.0f / 60.0f;

    GameInPlay(const std::string& storePath, glm::ivec2 size) : options_(OptionsFor(storePath)), game_(options_, &log_) {
        game_.runtime().screen = {size.x, size.y};
    }
    // Plays until the game scene is on (at most 30 s of it), then `warmUp` frames more;
    // false when it never came.
    bool ReachGameScene(int warmUp) {
        while (!game_.inGameScene() && game_.runtime().time.time < 30) game_.Frame(kStep);
        if (!game_.inGameScene()) return false;
        for (int i = 0; i < warmUp; ++i) game_.Frame(kStep);
        return true;
    }
    void Frame() { game_.Frame(kStep); }
    engine::Runtime& runtime() { return game_.runtime(); }

private:
    static app::Options OptionsFor(const std::string& storePath) {
        app::Options o;
        o.storePath = storePath;
        return o;
    }
    app::Options options_;
    platform::MemoryLog log_;
    app::Game game_;
};

}  // namespace render_test
