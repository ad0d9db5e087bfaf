#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

enum class Space { Self, World };

// Position, rotation and scale of a scene object relative to its parent. Y is up and
// +Z is forward; Euler angles are degrees, applied Z, then X, then Y.
class Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;
    ~Transform();

    GameObject& gameObject() const { return *owner_; }

    // The local values are written through these, so that what is kept from them (the
    // world matrix here, a collider's shape) knows when it is stale without comparing.
    const glm::vec3& localPosition() const { return localPosition_; }
    const glm::quat& localRotation() const { return localRotation_; }
    const glm::vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const glm::vec3& value);
    void SetLocalRotation(const glm::quat& value);
    void SetLocalScale(const glm::vec3& value);
    // Bumped by every write that changes the local rotation or scale: while it is the same,
    // they are (a watcher of moves alone compares it instead of both).
    uint32_t linearWrites() const { return linearWrites_; }

    // Inline for a transform with no parent (walkers, cars), which the frame asks most.
    glm::vec3 position() const { return parent_ ? ParentedPosition() : localPosition_; }
    void SetPosition(const glm::vec3& world);
    // SetPosition(position() + worldDelta), bit for bit, with the parent's matrix looked up
    // once instead of twice.
    void MoveBy(const glm::vec3& worldDelta);
    glm::quat rotation() const { return parent_ ? ParentedRotation() : localRotation_; }
    void SetRotation(const glm::quat& world);
    glm::vec3 eulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);
    glm::vec3 lossyScale() const;

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    void Translate(const glm::vec3& delta, Space space = Space::Self);
    void Rotate(const glm::vec3& eulerDegrees, Space space = Space::Self);
    void LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp = glm::vec3(0, 1, 0));
    // Turns about the world's vertical only, so that forward points at the target seen at
    // this object's own height: what LookAt does for an upright figure, without the basis
    // and its conversion. The heading stays when the target is nearer than
    // sqrt(minDistanceSq) across the ground (straight above or below, or stood on).
    void TurnToward(const glm::vec3& worldTarget, float minDistanceSq = 1e-12f);

    glm::mat4 localToWorldMatrix() const { return World(); }
    // The world matrix, kept from the last query while this transform's local values and
    // every parent's are as they were then.
    const glm::mat4& World() const;
    // Changes whenever the world matrix may have: equal stamps, same matrix. Reading the
    // stamp builds no matrix. Inline while fresh: the physics asks it of every moving
    // collider every step, and mostly finds it so.
    uint64_t worldStamp() const { return stale_ ? FreshStamp() : cache_.stamp; }
    // The world transform as a 3x3 linear part (rotation and scale) and a translation, made
    // from the local values level by level (no 4x4 products), kept like the matrix.
    struct Affine {
        glm::mat3 linear{1.0f};
        glm::vec3 origin{0.0f};
    };
    const Affine& WorldAffine() const {
        const uint64_t stamp = worldStamp();
        return cache_.affineStamp == stamp ? cache_.affine : MakeAffine(stamp);
    }
    // Changes whenever the affine's linear part may have: equal stamps, same linear part
    // (a move alone keeps it). Reading it builds nothing.
    uint64_t worldLinearStamp() const {
        (void)worldStamp();
        return cache_.linearStamp;
    }
    // Whether this transform is fresh with the world stamp `stamp`: nothing above it or in
    // it has been written since it had it. Reading it makes nothing fresh.
    bool FreshWith(uint64_t stamp) const { return !stale_ && cache_.stamp == stamp; }
    // The world origin the local position gives under the parent as it was last made fresh,
    // as WorldAffine() makes it, without making this transform fresh: a watcher that stops
    // reading one that only moves under a parent that stays (FreshWith) follows it by this.
    glm::vec3 OriginUnderParent() const {
        if (!parent_) return localPosition_;
        const Affine& p = parent_->cache_.affine;
        return p.linear * localPosition_ + p.origin;
    }
    // Transforms whose world values went stale since their watcher last looked, each listed
    // once: whoever keeps something made from a transform that seldom moves (the physics,
    // a still collider's shape) watches it instead of asking it every step. A listed
    // transform stays stale until its world values are read again, and it is listed again
    // only after that, so the watcher must read them (or stop watching) for each it takes.
    struct ChangeList {
        std::vector<Transform*> changed;  // a null entry: one that stopped being watched
    };
    // Watch counts its callers; every Watch is paired with an Unwatch. One list at a time.
    void Watch(ChangeList& list);
    void Unwatch();
    // Takes the transform off its list (the watcher has it in hand).
    void Unlist();
    // A number the watcher keeps on the transform, to find what it made from it.
    uint32_t watchTag() const { return watchTag_; }
    void SetWatchTag(uint32_t tag) { watchTag_ = tag; }
    // Bumped by every change of any transform's parent.
    static uint64_t hierarchyChanges() { return hierarchyChanges_; }
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;

    Transform* parent() const { return parent_; }
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform& GetChild(int index) const { return *children_.at(static_cast<size_t>(index)); }
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    // Direct child by name, or a path of names separated by '/'.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;

private:
    friend class GameObject;
    // What a move and a watcher of moves read come first, together: the parent, the
    // position, the count of linear writes and the stale flag, then the other local values.
    GameObject* owner_;
    Transform* parent_ = nullptr;
    glm::vec3 localPosition_{0.0f};
    uint32_t linearWrites_ = 0;
    // Every write of a local value and every change of parent marks the transform stale,
    // and with it the part of its subtree that is not stale yet: a transform is made fresh
    // only after its parents, so below a stale one all is stale already. The flag sits by
    // the local values, so that a write to one that stays stale (a body moved step after
    // step with nothing reading it) touches nothing else.
    mutable bool stale_ = true;
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    std::vector<Transform*> children_;
    void MarkStale(bool linear);
    uint64_t FreshStamp() const;  // worldStamp() of a stale transform
    glm::vec3 ParentedPosition() const;  // position() and rotation() under a parent
    glm::quat ParentedRotation() const;
    const Affine& MakeAffine(uint64_t stamp) const;  // WorldAffine() made again for `stamp`
    void MarkSubtreeStale();
    // The children that are fresh, linked through them: a write marks only those (a stale
    // child's subtree is stale already), without a look at the others, which a car or a
    // walker has many of and nothing reads in a headless game.
    mutable Transform* firstFresh_ = nullptr;
    mutable Transform* nextFresh_ = nullptr;
    mutable Transform** freshLink_ = nullptr;  // what points at it while it is on its parent's list
    void LinkFresh() const;
    void UnlinkFresh() const;
    ChangeList* watchedBy_ = nullptr;
    uint32_t watchers_ = 0;
    uint32_t listedAt_ = UINT32_MAX;  // its place in watchedBy_'s list while listed
    uint32_t watchTag_ = UINT32_MAX;
    // What a moved transform's next reading touches comes first (its stamps and the affine
    // the physics asks for), so that it spans few cache lines; the matrices follow.
    struct WorldCache {
        bool linearStale = true;  // the rotation or scale was written since the last freshening
        uint64_t stamp = 0;
        // Changes whenever the world linear part may have (rotation, scale, a parent's linear
        // part): a move alone leaves it, and the affine's linear part is kept.
        uint64_t linearStamp = 0;
        uint64_t parentLinearStamp = 0;
        uint64_t affineStamp = 0;
        uint64_t affineLinearStamp = 0;
        Affine affine;
        uint64_t worldStamp = 0;  // the stamp `world` was built for
        glm::mat4 world{1.0f};
        uint64_t inverseStamp = 0;
        glm::mat4 inverse{1.0f};
        uint64_t rotationStamp = 0;  // the linear stamp `rotation` was made for
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };
    mutable WorldCache cache_;
    static inline uint64_t nextStamp_ = 1;
    static inline uint64_t hierarchyChanges_ = 0;
};

// True when `forward` is level and points from `from` at `to` across the ground to within
// about `radians` (small): an upright walker heading there needs no turn.
inline bool HeadsAt(const glm::vec3& forward, const glm::vec3& from, const glm::vec3& to, float radians) {
    const float dx = to.x - from.x, dz = to.z - from.z;
    const float across = forward.x * dz - forward.z * dx, along = forward.x * dx + forward.z * dz;
    return along > 0 && across * across <= radians * radians * (dx * dx + dz * dz) && forward.y < 1e-6f &&
           forward.y > -1e-6f;
}

// Euler angles (degrees, Z then X then Y) to a rotation and back, wrapped to [0, 360).
glm::quat QuatFromEuler(const glm::vec3& degrees);
glm::vec3 EulerFromQuat(const glm::quat& q);

}  // namespace engine
