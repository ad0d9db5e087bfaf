#include "engine/physics/Collider.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

// The object's world matrix split into unit axes and per-axis scale.
struct Frame {
    glm::vec3 origin;
    glm::mat3 axes;
    glm::vec3 scale;
};

Frame WorldFrame(const Transform& t, const glm::vec3& localCenter) {
    glm::mat4 m = t.localToWorldMatrix();
    Frame f;
    f.origin = glm::vec3(m * glm::vec4(localCenter, 1.0f));
    for (int i = 0; i < 3; ++i) {
        glm::vec3 col(m[i]);
        float len = glm::length(col);
        f.scale[i] = len;
        glm::vec3 unit(0.0f);
        unit[i] = 1.0f;
        f.axes[i] = len > 0.0f ? col / len : unit;
    }
    return f;
}

}  // namespace

Collider::~Collider() {
    // Normally OnDisable has already left the world; this only guards odd teardowns, and
    // calls nobody, as the object may be half gone.
    if (world_) world_->Remove(*this, false);
}

void Collider::OnEnable() {
    if (Runtime::HasCurrent()) Runtime::Current().physics().Add(*this);
}

void Collider::OnDisable() {
    if (world_) world_->Remove(*this, true);
}

Rigidbody* Collider::attachedRigidbody() const {
    if (!hasOwner()) return nullptr;
    if (world_) return world_->BodyOf(gameObject());
    for (const Transform* t = &transform(); t; t = t->parent()) {
        for (const auto& c : t->gameObject().components()) {
            if (auto* b = dynamic_cast<Rigidbody*>(c.get()); b && b->isActiveAndEnabled()) return b;
        }
    }
    return nullptr;
}

Shape BoxCollider::worldShape() const {
    Frame f = WorldFrame(transform(), center);
    return Shape::Box(f.origin, f.axes, glm::abs(size) * 0.5f * f.scale);
}

Shape SphereCollider::worldShape() const {
    Frame f = WorldFrame(transform(), center);
    float s = std::max({f.scale.x, f.scale.y, f.scale.z});
    return Shape::Sphere(f.origin, std::abs(radius) * s);
}

}  // namespace engine
