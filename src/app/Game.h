#pragma once
#include <memory>

#include "app/Options.h"
#include "engine/Runtime.h"
#include "platform/FakeClock.h"
#include "platform/LocalDevice.h"

namespace app {

// One running game: the device services, the runtime and the two scenes. The window
// front end and the headless runner both drive it one frame at a time.
class Game {
public:
    explicit Game(const Options& options, platform::Log* log = nullptr);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    engine::Runtime& runtime() { return runtime_; }
    platform::LocalDevice& device() { return *device_; }

    // Device completions due by now run first, then one frame of the game.
    void Frame(float realDeltaSeconds);
    // Focus loss and quit make the store durable after the game has saved.
    void SetFocus(bool hasFocus);
    void Quit();
    // Ends the session as closing the game on a phone does: it goes to the background
    // first (departure time, reminders), then it quits.
    void Close();
    bool inGameScene() const;
    // Headless: the wall clock moves on with no frames, as it does while the game is in the
    // background or closed.
    void PassWallTime(double seconds);
    // The wall clock the game reads, in ticks.
    int64_t clockTicks() const;

private:
    // Headless, the game's wall clock is its own: it starts at the real time (shifted by
    // --clock-offset) and moves on with the frames, so a boost or a time away lasts as many
    // seconds of play as it would in a window, however fast the run.
    std::unique_ptr<platform::FakeClock> headlessClock_;
    std::unique_ptr<platform::LocalDevice> device_;
    engine::Runtime runtime_;
    bool focused_ = true;
};

}  // namespace app
