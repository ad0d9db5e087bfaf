#pragma once
#include <cstdint>

namespace engine {

// The frame clock. Game time is scaled by timeScale; fixed steps are 0.02 s of game time.
struct Time {
    float deltaTime = 0;          // scaled; the fixed step length inside FixedUpdate
    float unscaledDeltaTime = 0;  // real seconds of the frame
    double time = 0;              // scaled seconds since start, at the start of this frame
    double unscaledTime = 0;
    double fixedTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;  // a stalled frame does not jump the game ahead
    uint64_t frameCount = 0;
    bool inFixedStep = false;
};

}  // namespace engine
