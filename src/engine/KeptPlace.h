#pragma once
#include <cstdint>
#include <glm/vec3.hpp>

#include "engine/Transform.h"

namespace engine {

// The world place of a transform that seldom moves (a walker's or a staff figure's next
// point), kept for the world stamp it had: stamps are never reused, so an equal stamp is the
// same place, and the frame need not map the point through its parents again.
class KeptPlace {
public:
    const glm::vec3& Of(const Transform& t) {
        const uint64_t stamp = t.worldStamp();
        if (stamp != stamp_) {
            stamp_ = stamp;
            at_ = t.position();
        }
        return at_;
    }

private:
    uint64_t stamp_ = 0;
    glm::vec3 at_{0.0f};
};

}  // namespace engine
