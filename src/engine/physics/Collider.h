#pragma once
#include <cstdint>
#include <glm/glm.hpp>

#include "engine/Component.h"
#include "engine/physics/Shapes.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

// A volume on a scene object. It takes part in triggers and ray casts while it is
// enabled on an active object: it joins the world in OnEnable and leaves in OnDisable.
//
// Leaving while overlapping tells the other side (OnTriggerExit) at once; the side that
// left hears nothing. A re-enabled collider is a new contact, so it gets a fresh enter.
//
// Layers say whom a side has code for: a collider is on the layers of `layers` (bits) and
// its side hears only colliders on a layer of `listensTo`. A pair neither side listens in
// is not tracked at all; in a pair that is, a side that does not listen to the other
// hears none of its calls. Whether a side listens is settled when the pair meets: it then
// hears the pair's stays and exit as well. Every collider is on the first layer and
// listens to all of them until the game says otherwise.
class Collider : public Component {
public:
    static constexpr uint32_t kDefaultLayer = 1, kAllLayers = UINT32_MAX;

    bool isTrigger = false;
    glm::vec3 center{0.0f};  // offset in the object's local space
    uint32_t layers = kDefaultLayer;
    uint32_t listensTo = kAllLayers;

    Collider() = default;
    Collider(const Collider& other)
        : Component(other), isTrigger(other.isTrigger), center(other.center), layers(other.layers), listensTo(other.listensTo) {}
    ~Collider() override;

    // The live Rigidbody on this object or the nearest parent that has one.
    Rigidbody* attachedRigidbody() const;
    // The volume in world space, from the object's position, rotation and scale (parents
    // included). A non-uniform scale under a rotated parent is approximated by the
    // scaled, normalised matrix axes.
    Shape worldShape() const {
        RefreshShape();
        return shapeCache_.shape;
    }
    Aabb bounds() const {
        RefreshShape();
        return shapeCache_.box;
    }

    void OnEnable() final;
    void OnDisable() final;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    uint64_t serial_ = 0;  // per registration; contacts are keyed by it, never by address
    size_t slot_ = 0;      // index in the world's list
    // The body the world found for this collider, while no body and no parent has changed.
    Rigidbody* body_ = nullptr;
    uint64_t bodyChangesAt_ = UINT64_MAX, hierarchyChangesAt_ = UINT64_MAX;
    // The trigger calls each side object's components have code for ([0] the collider's
    // object, [1] its body's, when that is another). An object's components are only ever
    // added to, so the mask holds while the count is the same, and while no body and no
    // parent has changed (a freed object's address may come back for another).
    struct Listeners {
        const GameObject* object = nullptr;
        size_t components = 0;
        uint64_t bodyChanges = UINT64_MAX, hierarchyChanges = UINT64_MAX;
        uint8_t events = 0;
        // Per call (enter, stay, exit), which of the first 64 components have code for it,
        // so that a call visits only those.
        uint64_t which[3] = {0, 0, 0};
    };
    Listeners listeners_[2];
    // A moving collider's still partners of the last step, kept while neither its shape
    // nor the still colliders changed (a queued car looks nothing up again).
    struct StillHits {
        uint64_t step = 0, shape = 0, grid = UINT64_MAX;
        uint32_t at = 0, count = 0, flags = 0;  // where in the world's list, how many
        uint32_t layers = 0, listensTo = 0;
    };
    StillHits stillHits_;

protected:
    // The world shape of the last query, kept while the transform's world matrix and the
    // collider's own values are as they were: most colliders stand still.
    struct ShapeCache {
        uint64_t worldStamp = 0;
        uint64_t version = 0;  // bumped whenever the shape is made again
        glm::vec3 center{0.0f}, size{0.0f};
        Shape shape;
        Aabb box;
    };
    mutable ShapeCache shapeCache_;
    // Brings shapeCache_ up to date with the transform and the collider's values.
    virtual void RefreshShape() const = 0;
};

class BoxCollider : public Behaviour<BoxCollider, Collider> {
public:
    glm::vec3 size{1.0f};

protected:
    void RefreshShape() const override;
};

// A non-uniformly scaled sphere stays a sphere, with the largest scale axis.
class SphereCollider : public Behaviour<SphereCollider, Collider> {
public:
    float radius = 0.5f;

protected:
    void RefreshShape() const override;
};

}  // namespace engine
