#pragma once

namespace engine {

enum class Ease { Default, Linear, OutQuad, OutBack, InBack, InOutSine };

// Maps elapsed fraction t in [0, 1] to progress; back eases overshoot.
float Evaluate(Ease ease, float t);

}  // namespace engine
