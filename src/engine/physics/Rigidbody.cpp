/*
 * Joins a body to the current runtime's physics world on enable, and withdraws it on disable or
 * destruction.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/Runtime.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

Rigidbody::~Rigidbody() {
    if (world_) world_->Remove(*this);
}

void Rigidbody::OnEnable() {
    // With no current runtime, enabling registers nothing.
    if (Runtime::HasCurrent()) Runtime::Current().physics().Add(*this);
}

void Rigidbody::OnDisable() {
    if (world_) world_->Remove(*this);
}

}  // namespace engine
