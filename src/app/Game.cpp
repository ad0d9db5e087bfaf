/*
 * Owns one running game: builds a clock if headless, installs the device services, registers the
 * scenes, then moves clock, device queue and runtime forward together each frame. Leaving switches
 * the store to its closing lock wait, tells the runtime, then checkpoints, so that the checkpoint
 * covers what the runtime has just saved.
 */
#include "app/Game.h"

#include <cmath>

#include "game/scene/Scenes.h"
#include "platform/SystemClock.h"

namespace app {

namespace {

std::unique_ptr<platform::FakeClock> MakeHeadlessClock(const Options& o) {
    if (!o.headless) return nullptr;
    // A given start, in seconds since the Unix epoch, wins here over the clock offset, which is
    // read only without one.
    if (o.clockStart) {
        const double start = *o.clockStart * static_cast<double>(platform::kTicksPerSecond);
        return std::make_unique<platform::FakeClock>(platform::kUnixEpochTicks + std::llround(start));
    }
    platform::SystemClock now;
    now.SetOffsetSeconds(o.clockOffsetSeconds);
    return std::make_unique<platform::FakeClock>(now.NowTicks());
}

std::unique_ptr<platform::LocalDevice> MakeDevice(const Options& o, platform::WallClock* clock, platform::Log* log) {
    platform::LocalDeviceOptions d;
    d.clock = clock;
    d.storePath = o.storePath;
    d.seed = o.seed;
    d.clockOffsetSeconds = o.clockOffsetSeconds;
    d.log = log;
    auto device = std::make_unique<platform::LocalDevice>(d);
    device->Install();
    return device;
}

}  // namespace

// headlessClock_ is declared before device_, so it exists when its raw pointer is handed over and
// outlives the device at destruction.
Game::Game(const Options& options, platform::Log* log)
    : headlessClock_(MakeHeadlessClock(options)), device_(MakeDevice(options, headlessClock_.get(), log)) {
    runtime_.screen = {options.width, options.height};
    game::RegisterScenes(runtime_);
}

// The body runs before any member is destroyed, so the services are uninstalled while the device
// still exists.
Game::~Game() {
    platform::Services::Install(nullptr);
}

void Game::Frame(float realDeltaSeconds) {
    // The clock moves first, so completions and scene code run in this frame can read the new
    // time.
    if (headlessClock_) headlessClock_->Advance(realDeltaSeconds);
    device_->queue.Advance(realDeltaSeconds);
    runtime_.Step(realDeltaSeconds);
}

void Game::PassWallTime(double seconds) {
    if (headlessClock_) headlessClock_->Advance(seconds);
}

int64_t Game::clockTicks() const {
    return headlessClock_ ? headlessClock_->NowTicks() : platform::SystemClock().NowTicks();
}

// Leaving the game has no next save point to retry at, so its save may wait out a lock.
void Game::SetFocus(bool hasFocus) {
    focused_ = hasFocus;
    platform::DeviceStore& store = device_->store;
    if (!hasFocus) store.SetBusyWaitMs(platform::DeviceStore::kClosingBusyWaitMs);
    runtime_.SetFocus(hasFocus);
    if (!hasFocus) store.Checkpoint();
    store.SetBusyWaitMs(platform::DeviceStore::kPlayingBusyWaitMs);
}

void Game::Close() {
    if (focused_) SetFocus(false);
    Quit();
}

void Game::Quit() {
    device_->store.SetBusyWaitMs(platform::DeviceStore::kClosingBusyWaitMs);
    runtime_.Quit();
    device_->store.Checkpoint();
}

bool Game::inGameScene() const {
    auto* s = runtime_.activeScene();
    return s && s->buildIndex() == game::kGameSceneIndex;
}

}  // namespace app
