#pragma once
#include "engine/Ref.h"

namespace engine {
class Runtime;
}
namespace game {
class CarMovement;
}

namespace app {

// A simple player for headless runs: it taps what a player would, through the same
// pointer input a player uses. For now it waves on jammed cars once they can be released.
class AutoplayBot {
public:
    // Call before each frame; it presses in one frame and releases in the next.
    void BeforeFrame(engine::Runtime& rt);
    int jamsReleased = 0;
    int taps = 0;

private:
    engine::Ref<game::CarMovement> pressed_;
    bool releaseNext_ = false;
};

}  // namespace app
