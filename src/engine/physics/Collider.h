#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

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

    // Written through setters, which tell the world: it looks again only at colliders that
    // changed, most of them standing still for the whole game.
    bool isTrigger() const { return isTrigger_; }
    void SetTrigger(bool value);
    const glm::vec3& center() const { return center_; }  // offset in the object's local space
    void SetCenter(const glm::vec3& value);
    uint32_t layers() const { return layers_; }
    void SetLayers(uint32_t value);
    uint32_t listensTo() const { return listensTo_; }
    void SetListensTo(uint32_t value);

    Collider() = default;
    Collider(const Collider& other)
        : Component(other), isTrigger_(other.isTrigger_), center_(other.center_), layers_(other.layers_), listensTo_(other.listensTo_) {}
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
    bool isTrigger_ = false;
    glm::vec3 center_{0.0f};
    uint32_t layers_ = kDefaultLayer;
    uint32_t listensTo_ = kAllLayers;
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
    // What a move alone does to the box of a collider: it is (origin + offset) ± reach, the
    // origin the transform's OriginUnderParent(), bit for bit as the shape would be made,
    // while the transform's local rotation and scale are as they were (its linearWrites() is
    // this count), its parent is `parent` and fresh with `parentStamp`, and no field is set.
    struct MoveFrame {
        glm::vec3 offset{0.0f}, reach{0.0f};
        uint32_t linearWrites = 0;
        const Transform* parent = nullptr;
        uint64_t parentStamp = 0;
    };
    void MovedFrame(MoveFrame& out) const;
    // Kept in listeners_, which sits after the shape: a move reads the shape, not these.
    // The world's view of it: a still one is in its still list at `stillAt_`, a moving one in
    // its moving list at `movingAt_`, and each watches its transform; `touched_` while it
    // waits in the world's list of changed colliders.
    Transform* watching_ = nullptr;
    uint32_t stillAt_ = UINT32_MAX;
    uint32_t movingAt_ = UINT32_MAX;
    bool watchesMoving_ = false;  // watching_ is on the moving colliders' list
    bool touched_ = false;

protected:
    // Tells the world that the shape or the flags changed.
    void Touch();
    // The world shape of the last query, kept while the transform's world matrix and the
    // collider's own values are as they were: most colliders stand still.
    struct ShapeCache {
        // What a move reads and writes first: the stamps, then the box and the shape.
        uint64_t worldStamp = 0;
        uint64_t version = 0;  // bumped whenever the shape is made again
        // The transform's linear part it was made for: while that holds and no field changed,
        // a move carries the shape and its bounds along unturned and unscaled.
        uint64_t linearStamp = 0;
        bool stale = true;     // a field of the collider changed since it was made
        Aabb box;
        glm::vec3 reach{0.0f};  // the shape's reach(), kept for such a move
        Shape shape;
    };
    mutable ShapeCache shapeCache_;
    // Brings shapeCache_ up to date with the transform and the collider's values.
    virtual void RefreshShape() const = 0;

private:
    Listeners listeners_[2];
};

class BoxCollider : public Behaviour<BoxCollider, Collider> {
public:
    const glm::vec3& size() const { return size_; }
    void SetSize(const glm::vec3& value);

protected:
    void RefreshShape() const override;

private:
    glm::vec3 size_{1.0f};
};

// A non-uniformly scaled sphere stays a sphere, with the largest scale axis.
class SphereCollider : public Behaviour<SphereCollider, Collider> {
public:
    float radius() const { return radius_; }
    void SetRadius(float value);

protected:
    void RefreshShape() const override;

private:
    float radius_ = 0.5f;
};

}  // namespace engine
