/*
 * Closed-form easing curves that do not clamp t, so the caller must keep it in [0, 1].
 */
#include "engine/Ease.h"

#include <cmath>
#include <numbers>

namespace engine {

float Evaluate(Ease ease, float t) {
    constexpr float kBack = 1.70158f;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::Default:  // the tween default: a gentle slow-down
        case Ease::OutQuad: return t * (2.0f - t);
        // At t = 0.5, u is -0.5 and the result about 1.088, already past the end.
        case Ease::OutBack: {
            float u = t - 1.0f;
            return u * u * ((kBack + 1.0f) * u + kBack) + 1.0f;
        }
        case Ease::InBack: return t * t * ((kBack + 1.0f) * t - kBack);
        case Ease::InOutSine: return -0.5f * (std::cos(std::numbers::pi_v<float> * t) - 1.0f);
    }
    return t;
}

}  // namespace engine
