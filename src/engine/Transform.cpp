/*
 * Holds local position, rotation and scale, and derives world values from them when asked. Writing
 * a changed local value marks the transform and its fresh descendants stale, and puts watched ones
 * on their watcher's list. The next reading freshens the parents first, then hands out new stamps
 * from one counter shared by all transforms. The matrix, its inverse, the affine and the rotation
 * each remember the stamp they were made for and are rebuilt separately when it no longer matches.
 * Const readings write these caches too, so they need the same exclusion between threads as
 * writes.
 */
#include "engine/Transform.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/GameObject.h"
#include "engine/SameBits.h"

namespace engine {

namespace {

// fmod keeps the sign, so negative angles are lifted by a turn: -90 gives 270, and 725 gives 5.
float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360.0f;
    // Values a hair under 360 from rounding read as 0, like a freshly set angle.
    if (d >= 359.9999f) d = 0.0f;
    return d;
}


// m * vec4(p, 1) without the fourth row: the same products and sums in the same order, so
// the same bits ((c0 x + c1 y) + (c2 z + c3 1), and c3 1 is c3), at three quarters of the
// work and inline.
glm::vec3 MapPoint(const glm::mat4& m, const glm::vec3& p) {
    return (glm::vec3(m[0]) * p.x + glm::vec3(m[1]) * p.y) + (glm::vec3(m[2]) * p.z + glm::vec3(m[3]));
}

}  // namespace

glm::quat QuatFromEuler(const glm::vec3& degrees) {
    glm::vec3 r = glm::radians(degrees);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // The rightmost factor acts first on a vector, which gives the order Z, X, Y.
    return qy * qx * qz;
}

glm::vec3 EulerFromQuat(const glm::quat& qIn) {
    glm::quat q = glm::normalize(qIn);
    // Rows of the rotation matrix for R = Ry * Rx * Rz.
    glm::mat3 m = glm::mat3_cast(q);
    // glm is column-major: m[col][row].
    float sinX = -m[2][1];
    // Rounding can leave the sine a hair beyond 1, where asin would return NaN.
    sinX = std::clamp(sinX, -1.0f, 1.0f);
    float x = std::asin(sinX);
    float y, z;
    if (std::abs(sinX) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put the whole turn in y.
        y = std::atan2(-m[0][2], m[0][0]);
        // Here y and z turn about the same axis and can't be told apart: (90, 30, 10) comes back
        // as (90, 20, 0), which is the same rotation.
        z = 0.0f;
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

// The list entry is set to null, not erased, because the other listed transforms keep their index
// into it. The children still on the fresh list are unhooked last, since the first one's
// freshLink_ points into this object.
Transform::~Transform() {
    if (watchedBy_ && listedAt_ != UINT32_MAX) watchedBy_->changed[listedAt_] = nullptr;
    UnlinkFresh();
    // Children left behind by a parent that goes first lose it (see ~GameObject).
    for (Transform* c : children_) {
        if (c->parent_) continue;
        c->cache_.linearStale = true;
        c->MarkSubtreeStale();
    }
    while (firstFresh_) firstFresh_->UnlinkFresh();
}

// Puts this transform at the head of its parent's fresh list. It needs a parent, and must not be
// on a list already.
void Transform::LinkFresh() const {
    nextFresh_ = parent_->firstFresh_;
    if (nextFresh_) nextFresh_->freshLink_ = &nextFresh_;
    parent_->firstFresh_ = const_cast<Transform*>(this);
    freshLink_ = &parent_->firstFresh_;
}

// freshLink_ is the address of whichever pointer leads here, so no walk and no look at parent_ is
// needed. SetParent depends on that: by the time it unlinks, parent_ is already the new one.
void Transform::UnlinkFresh() const {
    if (!freshLink_) return;
    *freshLink_ = nextFresh_;
    if (nextFresh_) nextFresh_->freshLink_ = freshLink_;
    nextFresh_ = nullptr;
    freshLink_ = nullptr;
}

void Transform::SetLocalPosition(const glm::vec3& value) {
    if (SameBits(value, localPosition_)) return;
    localPosition_ = value;
    // A move leaves the linear part valid, so the next affine redoes its origin alone.
    MarkStale(false);
}

void Transform::SetLocalRotation(const glm::quat& value) {
    if (SameBits(value, localRotation_)) return;
    localRotation_ = value;
    ++linearWrites_;
    MarkStale(true);
}

void Transform::SetLocalScale(const glm::vec3& value) {
    if (SameBits(value, localScale_)) return;
    localScale_ = value;
    ++linearWrites_;
    MarkStale(true);
}

// The linear flag is set even on a transform that is already stale: after a move and then a turn
// with no reading between, the turn must still be recorded.
void Transform::MarkStale(bool linear) {
    if (linear) cache_.linearStale = true;
    if (!stale_) MarkSubtreeStale();
}

void Transform::MarkSubtreeStale() {
    stale_ = true;
    UnlinkFresh();
    // SetParent can come here with a transform that is stale and listed already; the index test
    // keeps it from being listed twice.
    if (watchedBy_ && listedAt_ == UINT32_MAX) {
        listedAt_ = static_cast<uint32_t>(watchedBy_->changed.size());
        watchedBy_->changed.push_back(this);
    }
    // Each takes itself off the list.
    while (Transform* c = firstFresh_) c->MarkSubtreeStale();
}

// The first caller sets the list; later calls add to the count and leave the list as it is.
void Transform::Watch(ChangeList& list) {
    if (watchers_++ > 0) return;
    watchedBy_ = &list;
    // A stale one would not be listed by the next write: list it now.
    if (stale_) {
        listedAt_ = static_cast<uint32_t>(list.changed.size());
        list.changed.push_back(this);
    }
}

// A call with the count at zero does nothing, where a decrement would wrap round. Unlist goes
// before the pointer is cleared because it needs it to find the entry.
void Transform::Unwatch() {
    if (watchers_ == 0 || --watchers_ > 0) return;
    Unlist();
    watchedBy_ = nullptr;
}

// Writes through the kept index, so the watcher must call this before it clears or shrinks its
// list, and must expect null entries in it.
void Transform::Unlist() {
    if (watchedBy_ && listedAt_ != UINT32_MAX) watchedBy_->changed[listedAt_] = nullptr;
    listedAt_ = UINT32_MAX;
}

uint64_t Transform::FreshStamp() const {
    WorldCache& c = cache_;
    // Freshening the parent first keeps the rule that nothing fresh lies below a stale transform,
    // which MarkStale relies on to stop early.
    if (parent_) (void)parent_->worldStamp();
    const uint64_t parentLinear = parent_ ? parent_->cache_.linearStamp : 0;
    // Stamps start at 1, so 0 means never made. If the parent has linear stamp 5 and only moves,
    // it stays 5 and this one's linear stamp is kept; if the parent turns and gets 9, then 5
    // differs from 9 and a new one is taken here.
    if (c.linearStamp == 0 || c.linearStale || c.parentLinearStamp != parentLinear) {
        c.linearStamp = nextStamp_++;
        c.parentLinearStamp = parentLinear;
        c.linearStale = false;
    }
    c.stamp = nextStamp_++;
    stale_ = false;
    if (parent_) LinkFresh();
    return c.stamp;
}

// The reference leads into the cache: a reading after a later write overwrites the matrix, so copy
// it to keep the old one.
const glm::mat4& Transform::World() const {
    const uint64_t stamp = worldStamp();
    WorldCache& c = cache_;
    if (c.worldStamp == stamp) return c.world;
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                      glm::scale(glm::mat4(1.0f), localScale_);
    c.world = parent_ ? parent_->World() * local : local;
    c.worldStamp = stamp;
    return c.world;
}

// Expects a transform just freshened, with `stamp` its current stamp, as WorldAffine passes it.
const Transform::Affine& Transform::MakeAffine(uint64_t stamp) const {
    WorldCache& c = cache_;
    if (c.affineLinearStamp == c.linearStamp) {
        // Only the position has moved: the origin alone, as the full product below makes it.
        if (parent_) {
            const Affine& p = parent_->WorldAffine();
            c.affine.origin = p.linear * localPosition_ + p.origin;
        } else {
            c.affine.origin = localPosition_;
        }
        c.affineStamp = stamp;
        return c.affine;
    }
    glm::mat3 r = glm::mat3_cast(localRotation_);
    // Scaling the columns gives rotation times scale without a matrix product. Under a parent with
    // scale 2 at x = 10, a local x of 1 with scale 3 ends as origin 12 and scale 6.
    Affine local{glm::mat3(r[0] * localScale_.x, r[1] * localScale_.y, r[2] * localScale_.z), localPosition_};
    if (parent_) {
        const Affine& p = parent_->WorldAffine();
        c.affine = {p.linear * local.linear, p.linear * local.origin + p.origin};
    } else {
        c.affine = local;
    }
    c.affineStamp = stamp;
    c.affineLinearStamp = c.linearStamp;
    return c.affine;
}

glm::vec3 Transform::ParentedPosition() const { return parent_->TransformPoint(localPosition_); }

void Transform::SetPosition(const glm::vec3& world) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

void Transform::MoveBy(const glm::vec3& worldDelta) {
    if (!parent_) {
        SetLocalPosition(localPosition_ + worldDelta);
        return;
    }
    // What TransformPoint and InverseTransformPoint do, on one look-up of the parent.
    const glm::mat4& m = parent_->World();
    const glm::vec3 world = MapPoint(m, localPosition_) + worldDelta;
    WorldCache& c = parent_->cache_;
    if (c.inverseStamp != c.stamp) {
        c.inverse = glm::inverse(m);
        c.inverseStamp = c.stamp;
    }
    // The delta goes through the parent's inverse with the point: under a parent with scale 2 at x
    // = 10, local x 1 is world 12, a delta of 4 makes it 16, and the local x becomes 3.
    SetLocalPosition(MapPoint(c.inverse, world));
}

glm::quat Transform::ParentedRotation() const {
    // Kept while the linear part is: the same product of the same kept factors.
    const uint64_t linear = worldLinearStamp();
    WorldCache& c = cache_;
    if (c.rotationStamp != linear) {
        c.rotation = parent_->rotation() * localRotation_;
        c.rotationStamp = linear;
    }
    return c.rotation;
}

// Solves parent * local = world for the local rotation; normalising stops rounding from building
// up over repeated turns.
void Transform::SetRotation(const glm::quat& world) {
    SetLocalRotation(glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * world : world));
}

glm::vec3 Transform::eulerAngles() const { return EulerFromQuat(rotation()); }
void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(QuatFromEuler(degrees)); }
glm::vec3 Transform::localEulerAngles() const { return EulerFromQuat(localRotation_); }
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(QuatFromEuler(degrees)); }

// Multiplies axis by axis up to the root and takes no account of rotations between levels. A child
// turned 90 degrees about Z under a parent scaled (2, 1, 1) reads (2, 1, 1), though it is its y
// axis that is stretched.
glm::vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::Translate(const glm::vec3& delta, Space space) {
    if (space == Space::Self) {
        // The delta is turned but not scaled: one unit forward is one world unit, even under a
        // scaled parent.
        SetPosition(position() + rotation() * delta);
    } else {
        SetPosition(position() + delta);
    }
}

void Transform::Rotate(const glm::vec3& eulerDegrees, Space space) {
    glm::quat delta = QuatFromEuler(eulerDegrees);
    if (space == Space::Self) {
        // Multiplying on the right turns about the object's own axes; the world case multiplies on
        // the left.
        SetLocalRotation(glm::normalize(localRotation_ * delta));
    } else {
        SetRotation(glm::normalize(delta * rotation()));
    }
}

void Transform::LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp) {
    glm::vec3 f = worldTarget - position();
    // A target within a millionth of a unit gives no direction to normalise, so the rotation
    // stays.
    if (glm::dot(f, f) < 1e-12f) return;
    f = glm::normalize(f);
    glm::vec3 r = glm::cross(worldUp, f);
    // Looking along worldUp leaves the cross product empty. With the default up and a target
    // straight overhead, right becomes +X and the object's up becomes -Z.
    if (glm::dot(r, r) < 1e-12f) r = glm::vec3(1, 0, 0);
    r = glm::normalize(r);
    glm::vec3 u = glm::cross(f, r);
    glm::mat3 basis(r, u, f);  // columns: right, up, forward
    SetRotation(glm::quat_cast(basis));
}

void Transform::TurnToward(const glm::vec3& worldTarget, float minDistanceSq) {
    const glm::vec3 at = position();
    const float dx = worldTarget.x - at.x, dz = worldTarget.z - at.z;
    const float lengthSq = dx * dx + dz * dz;
    // The floor of 1e-12 holds even when the caller passes 0, and keeps the length divided by
    // below above zero.
    if (lengthSq < std::max(minDistanceSq, 1e-12f)) return;
    // The half-way quaternion from +Z to the heading, (len + dz, 0, dx, 0) normalised. Facing
    // backwards len + dz cancels, so there the same rotation is taken as (dx, 0, len - dz, 0),
    // which is it times dx / (len - dz).
    const float len = std::sqrt(lengthSq);
    // For dx = 3, dz = 4 the length is 5, so w = 9 and y = 3, a turn of 36.9 degrees. Straight
    // back, dx = 0 and dz = -1 give w = 0 and y = 2, a half turn.
    float w = len + dz, y = dx;
    if (dz < 0) {
        w = dx;
        y = len - dz;
    }
    const float inv = 1.0f / std::sqrt(w * w + y * y);
    w *= inv;
    y *= inv;
    const glm::quat yaw(w, 0.0f, y, 0.0f);
    // Walkers mostly sit under an unturned group: then the local turn is the world one.
    if (parent_ && parent_->rotation() != glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) {
        SetRotation(yaw);
    } else {
        SetLocalRotation(yaw);
    }
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return MapPoint(World(), local);
}

// The inverse is kept until the stamp changes, so many points cost one inversion. The matrix must
// be invertible: no scale from here to the root may be zero.
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    const glm::mat4& m = World();
    if (cache_.inverseStamp != cache_.stamp) {
        cache_.inverse = glm::inverse(m);
        cache_.inverseStamp = cache_.stamp;
    }
    return MapPoint(cache_.inverse, world);
}

// newParent must not lie below this transform, or the walks up the parents would not end. Without
// worldPositionStays the local values are kept and the object shifts with its new parent.
void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    bool wasActive = owner_->activeInHierarchy();
    // The world values are read while the old parent is still in place; after the switch they
    // would come out under the new one.
    glm::vec3 wp = position();
    glm::quat wr = rotation();
    glm::vec3 ws = lossyScale();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = newParent;
    ++hierarchyChanges_;
    if (parent_) parent_->children_.push_back(this);
    cache_.linearStale = true;
    // Called directly because MarkStale skips a transform that is already stale, and a watcher
    // that had taken it off its list would miss the new parent.
    MarkSubtreeStale();
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
        // A world scale of 6 under a parent scale of 2 becomes a local 3. An axis where the
        // parent's scale is zero can't be divided, and takes the world value as it is.
        SetLocalScale(glm::vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                               ps.z != 0 ? ws.z / ps.z : ws.z));
    }
    owner_->SetActiveState(wasActive);
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

// Takes the first child that matches at each level and does not go back: with two children named
// A, "A/B" looks for B in the first alone. An empty path gives this transform, and a trailing
// slash is ignored.
Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : at->children_) {
            if (c->owner_->name == name) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<Transform*>(at);
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == &ancestor) return true;
    }
    return false;
}

}  // namespace engine
