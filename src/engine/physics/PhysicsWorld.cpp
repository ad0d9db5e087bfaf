#include "engine/physics/PhysicsWorld.h"

namespace engine {

void PhysicsWorld::Step(float) {}
GameObject* PhysicsWorld::PickFromScreen(glm::vec2) { return nullptr; }

}  // namespace engine
