/*
 * Turns its object by per-axis rates scaled by frame time, independent of frame rate.
 */
#include "game/ui/ConstantRotation.h"

#include "engine/GameObject.h"
#include "engine/Runtime.h"

namespace game {

void ConstantRotation::Update() {
    float dt = engine::Runtime::Current().time.deltaTime;
    transform().Rotate(glm::vec3(x, y, z) * dt, engine::Space::Self);
}

}  // namespace game
