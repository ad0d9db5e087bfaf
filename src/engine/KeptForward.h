#pragma once
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/SameBits.h"
#include "engine/Transform.h"

namespace engine {

// The forward of a transform that seldom turns (a walker, a car, a staff figure), kept for
// the local turn and the parent's linear stamp it was made from: the frame asks it of every
// mover every step, and forward() under a parent would freshen the transform each time, only
// for the next move to mark it and its parts stale again. A copy may keep it: what it was
// made from is compared, not assumed.
class KeptForward {
public:
    const glm::vec3& Of(const Transform& t) {
        const Transform* parent = t.parent();
        // Compared where it lies, without a copy; a parent's stamp only for one under a parent.
        const glm::quat& r = t.localRotation();
        if (made_ && parent == parent_ && SameBits(r, rotation_) &&
            (!parent || parent->worldLinearStamp() == parentLinear_)) {
            return forward_;
        }
        made_ = true;
        rotation_ = r;
        parent_ = parent;
        parentLinear_ = parent ? parent->worldLinearStamp() : 0;
        forward_ = t.forward();
        return forward_;
    }

private:
    glm::quat rotation_{1, 0, 0, 0};
    glm::vec3 forward_{0.0f};
    bool made_ = false;
    const Transform* parent_ = nullptr;
    uint64_t parentLinear_ = 0;
};

}  // namespace engine
