#pragma once
// Which bounding spheres a view can show. Plain glm, so it is testable with no context.
#include <array>
#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

namespace render {

// The six planes of the frustum of a view-projection matrix (Gribb and Hartmann), each
// normalised and pointing inward.
inline std::array<glm::vec4, 6> FrustumPlanes(const glm::mat4& viewProj) {
    std::array<glm::vec4, 6> p;
    const glm::vec4 w(viewProj[0][3], viewProj[1][3], viewProj[2][3], viewProj[3][3]);
    for (int i = 0; i < 3; ++i) {
        const glm::vec4 row(viewProj[0][i], viewProj[1][i], viewProj[2][i], viewProj[3][i]);
        p[static_cast<size_t>(2 * i)] = w + row;
        p[static_cast<size_t>(2 * i + 1)] = w - row;
    }
    for (glm::vec4& q : p) q /= glm::length(glm::vec3(q));
    return p;
}

// False only when the sphere lies wholly outside one of the planes.
inline bool SphereInFrustum(const std::array<glm::vec4, 6>& planes, const glm::vec3& centre, float radius) {
    for (const glm::vec4& p : planes) {
        if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
    }
    return true;
}

// Where the view's four corner rays meet the level plane at height `y`, near left, near
// right, far right, far left on screen; false when a corner sees past it (the sky, or
// beyond the far clip). The ground a view shows is the convex patch between these points.
inline bool ViewedGroundCorners(const glm::mat4& viewProj, float y, std::array<glm::vec3, 4>& corners) {
    const glm::mat4 inv = glm::inverse(viewProj);
    const float sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; ++i) {
        glm::vec4 a = inv * glm::vec4(sx[i], sy[i], -1, 1), b = inv * glm::vec4(sx[i], sy[i], 1, 1);
        glm::vec3 n = glm::vec3(a) / a.w, f = glm::vec3(b) / b.w;
        if ((n.y - y) * (f.y - y) > 0 || n.y == f.y) return false;
        corners[static_cast<size_t>(i)] = n + (f - n) * ((y - n.y) / (f.y - n.y));
    }
    return true;
}

// Whether all the view shows lies nearer to `eye` than `distance`: the ground at its corners
// does (the farthest of the patch between them is a corner), and whatever stands in view is
// nearer still along the same rays. False when the view sees past the ground.
inline bool ViewNearerThan(const glm::mat4& viewProj, const glm::vec3& eye, float distance) {
    std::array<glm::vec3, 4> corners{};
    if (!ViewedGroundCorners(viewProj, 0.0f, corners)) return false;
    for (const glm::vec3& c : corners) {
        if (glm::length(c - eye) >= distance) return false;
    }
    return true;
}

}  // namespace render
