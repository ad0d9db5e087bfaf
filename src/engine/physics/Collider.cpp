#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/SameBits.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

// Split into unit axes and per-axis scale, with the centre offset applied.
struct Frame {
    glm::vec3 origin;
    glm::mat3 axes;
    glm::vec3 scale;
};

Frame WorldFrame(const Transform& t, const glm::vec3& localCenter) {
    const Transform::Affine& a = t.WorldAffine();
    Frame f;
    f.origin = a.linear * localCenter + a.origin;
    for (int i = 0; i < 3; ++i) {
        float len = glm::length(a.linear[i]);
        f.scale[i] = len;
        glm::vec3 unit(0.0f);
        unit[i] = 1.0f;
        f.axes[i] = len > 0.0f ? a.linear[i] / len : unit;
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

void Collider::Touch() {
    if (world_) world_->Touched(*this);
}

void Collider::SetTrigger(bool value) {
    if (isTrigger_ == value) return;
    isTrigger_ = value;
    Touch();
}

void Collider::SetCenter(const glm::vec3& value) {
    if (SameBits(center_, value)) return;
    center_ = value;
    shapeCache_.stale = true;
    Touch();
}

void Collider::SetLayers(uint32_t value) {
    if (layers_ == value) return;
    layers_ = value;
    Touch();
}

void Collider::SetListensTo(uint32_t value) {
    if (listensTo_ == value) return;
    listensTo_ = value;
    Touch();
}

void BoxCollider::SetSize(const glm::vec3& value) {
    if (SameBits(size_, value)) return;
    size_ = value;
    shapeCache_.stale = true;
    Touch();
}

void SphereCollider::SetRadius(float value) {
    if (SameBits(radius_, value)) return;
    radius_ = value;
    shapeCache_.stale = true;
    Touch();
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

void Collider::MovedFrame(MoveFrame& out) const {
    const Transform& t = transform();
    RefreshShape();  // fresh, and so are its parents, their affines made
    // As both shapes' moves make their centre: the same product, then the origin added. The
    // linear part is made from the local rotation and scale and the parent's.
    out.offset = t.WorldAffine().linear * center_;
    out.reach = shapeCache_.reach;
    out.linearWrites = t.linearWrites();
    out.parent = t.parent();
    if (out.parent) {
        (void)out.parent->WorldAffine();  // what OriginUnderParent reads
        out.parentStamp = out.parent->worldStamp();
    }
}

void BoxCollider::RefreshShape() const {
    const uint64_t stamp = transform().worldStamp();
    ShapeCache& c = shapeCache_;
    if (c.worldStamp == stamp && !c.stale) return;
    const uint64_t linear = transform().worldLinearStamp();
    if (!c.stale && c.linearStamp == linear) {
        // Moved only: the origin, as WorldFrame makes it, and the same reach about it.
        const Transform::Affine& a = transform().WorldAffine();
        c.shape.center = a.linear * center() + a.origin;
        c.box = {c.shape.center - c.reach, c.shape.center + c.reach};
        c.worldStamp = stamp;
        ++c.version;
        return;
    }
    // In place: a box collider's shape is always a box (the default kind), with no radius.
    const Frame f = WorldFrame(transform(), center());
    c.shape.center = f.origin;
    c.shape.axes = f.axes;
    c.shape.halfExtents = glm::abs(size_) * 0.5f * f.scale;
    c.reach = c.shape.reach();
    c.box = {c.shape.center - c.reach, c.shape.center + c.reach};  // bounds()
    c.linearStamp = linear;
    c.worldStamp = stamp;
    ++c.version;
    c.stale = false;
}

void SphereCollider::RefreshShape() const {
    const uint64_t stamp = transform().worldStamp();
    ShapeCache& c = shapeCache_;
    if (c.worldStamp == stamp && !c.stale) return;
    // WorldFrame's origin and scale, without the unit axes a sphere has no use for.
    const Transform& t = transform();
    const Transform::Affine& a = t.WorldAffine();
    const uint64_t linear = t.worldLinearStamp();
    const glm::vec3 origin = a.linear * center() + a.origin;
    if (!c.stale && c.linearStamp == linear) {
        // Moved only: the radius is the one the same linear part gave, read from the reach
        // beside the stamps (a sphere's reach is its radius), not from the shape's own line.
        // The shape is a sphere since the first refresh, which is never a move.
        const float r = c.reach.x;
        c.shape.center = origin;
        c.box = {origin - glm::vec3(r), origin + glm::vec3(r)};
        c.worldStamp = stamp;
        ++c.version;
        return;
    }
    // The longest axis: the root of the largest square, as the square root is exact and
    // never decreasing, is the largest of the roots, bit for bit.
    const float s = std::sqrt(
        std::max({glm::dot(a.linear[0], a.linear[0]), glm::dot(a.linear[1], a.linear[1]), glm::dot(a.linear[2], a.linear[2])}));
    // Only the centre and radius change: the rest of the shape is set once.
    const float r = std::abs(radius_) * s;
    if (c.shape.kind != Shape::Kind::Sphere) c.shape = Shape::Sphere(origin, r);
    c.shape.center = origin;
    c.shape.radius = r;
    c.reach = glm::vec3(r);
    c.box = {origin - glm::vec3(r), origin + glm::vec3(r)};  // the sphere's bounds()
    c.linearStamp = linear;
    c.worldStamp = stamp;
    ++c.version;
    c.stale = false;
}

}  // namespace engine
