#pragma once
#include <glm/glm.hpp>

#include "engine/Component.h"

namespace engine {

class GameObject;
class PhysicsWorld;

// Marks an object (and the colliders below it) as moving, which is what makes trigger
// volumes report it. There is no collision response: bodies pass through each other and
// the game stops its cars with trigger sensors.
//
// Each fixed step a non-kinematic body moves by velocity × dt in world space (after
// gravity, if it uses it). A kinematic body ignores its velocity: the game moves its
// transform, and it still counts as a body for triggers.
class Rigidbody : public Behaviour<Rigidbody> {
public:
    glm::vec3 velocity{0.0f};  // world units per second of game time
    bool isKinematic = false;
    bool useGravity = false;

    Rigidbody() = default;
    Rigidbody(const Rigidbody& other)
        : Behaviour(other), velocity(other.velocity), isKinematic(other.isKinematic), useGravity(other.useGravity) {}
    ~Rigidbody() override;

    void OnEnable() final;
    void OnDisable() final;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    const GameObject* object_ = nullptr;  // where it registered; the owner may be gone by ~Rigidbody
    size_t slot_ = 0;
};

}  // namespace engine
