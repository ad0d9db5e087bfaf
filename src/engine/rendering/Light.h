#pragma once
#include <glm/vec3.hpp>

#include "engine/Component.h"

namespace engine {

// The sun: shines along its object's forward axis. The ambient terms light what it does
// not reach, blending from the ground colour below to the sky colour above.
class Light : public Behaviour<Light> {
public:
    glm::vec3 color{1.0f, 0.96f, 0.88f};
    float intensity = 0.68f;
    glm::vec3 ambientSky{0.44f, 0.48f, 0.56f};
    glm::vec3 ambientGround{0.30f, 0.28f, 0.25f};
    bool shadows = true;
    float shadowStrength = 0.75f;  // 1 = no direct light at all in shadow
};

}  // namespace engine
