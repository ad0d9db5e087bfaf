#pragma once
#include <glm/glm.hpp>

namespace engine {

struct Ray;

// An axis-aligned box in world space: the broad phase sorts and sweeps these.
struct Aabb {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};

    bool Overlaps(const Aabb& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y &&
               min.z <= o.max.z && o.min.z <= max.z;
    }
    // Closed, and false for anything with a NaN.
    bool Contains(const Aabb& o) const {
        return min.x <= o.min.x && min.y <= o.min.y && min.z <= o.min.z && o.max.x <= max.x && o.max.y <= max.y &&
               o.max.z <= max.z;
    }
    bool Contains(const glm::vec3& p) const {
        return min.x <= p.x && min.y <= p.y && min.z <= p.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
    }
};

// A collider's volume in world space: an oriented box or a sphere. Closed sets, so shapes
// that only touch count as overlapping.
struct Shape {
    enum class Kind { Box, Sphere };
    Kind kind = Kind::Box;
    glm::vec3 center{0.0f};
    glm::mat3 axes{1.0f};           // box: unit world axes of the box, as columns
    glm::vec3 halfExtents{0.0f};    // box: half size along each axis
    float radius = 0.0f;            // sphere

    static Shape Box(const glm::vec3& center, const glm::mat3& axes, const glm::vec3& halfExtents);
    static Shape Sphere(const glm::vec3& center, float radius);

    Aabb bounds() const;  // center - reach(), center + reach()
    // The half-widths of the bounds along the world axes.
    glm::vec3 reach() const;
};

bool Overlap(const Shape& a, const Shape& b);

// Distance along a unit direction to where the ray enters the shape, or a negative number
// when it misses. A ray that starts inside a shape does not hit it, so a camera inside a
// large volume still picks what lies beyond. `normal` is the surface normal at the entry.
float RayEnter(const Shape& s, const glm::vec3& origin, const glm::vec3& direction, glm::vec3& normal);

}  // namespace engine
