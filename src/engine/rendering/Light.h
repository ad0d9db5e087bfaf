#pragma once
#include <glm/vec3.hpp>

#include "engine/Component.h"

namespace engine {

// The sun: shines along its object's forward axis. The ambient terms light what it does
// not reach, blending from the ground colour below to the sky colour above.
class Light : public Behaviour<Light> {
public:
    glm::vec3 color{1.0f, 0.97f, 0.9f};
    float intensity = 1.0f;
    glm::vec3 ambientSky{0.55f, 0.62f, 0.72f};
    glm::vec3 ambientGround{0.36f, 0.34f, 0.3f};
    bool shadows = true;
    float shadowStrength = 0.6f;  // 1 = fully dark shadows
};

}  // namespace engine
