#pragma once
#include <glm/vec2.hpp>

namespace engine {

class GameObject;

// Bodies, trigger volumes and ray casts of the live scene.
class PhysicsWorld {
public:
    // One fixed step: move bodies by their velocity, then report trigger contacts.
    void Step(float dt);
    // The scene object whose collider a ray from the main camera through the screen
    // point hits first, or none.
    GameObject* PickFromScreen(glm::vec2 screenPoint);
};

}  // namespace engine
