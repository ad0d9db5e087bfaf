#include "engine/physics/Shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

Shape Shape::Box(const glm::vec3& c, const glm::mat3& a, const glm::vec3& h) {
    Shape s;
    s.kind = Kind::Box;
    s.center = c;
    s.axes = a;
    s.halfExtents = h;
    return s;
}

Shape Shape::Sphere(const glm::vec3& c, float r) {
    Shape s;
    s.kind = Kind::Sphere;
    s.center = c;
    s.radius = r;
    return s;
}

glm::vec3 Shape::reach() const {
    if (kind == Kind::Sphere) return glm::vec3(radius);
    // Each world half-width is the sum of the box axes projected onto that world axis.
    glm::mat3 absAxes(glm::abs(axes[0]), glm::abs(axes[1]), glm::abs(axes[2]));
    return absAxes * halfExtents;
}

Aabb Shape::bounds() const {
    const glm::vec3 e = reach();
    return {center - e, center + e};
}

namespace {

bool BoxBox(const Shape& a, const Shape& b) {
    glm::vec3 d = b.center - a.center;
    glm::vec3 t(glm::dot(d, a.axes[0]), glm::dot(d, a.axes[1]), glm::dot(d, a.axes[2]));
    const glm::vec3& ea = a.halfExtents;
    const glm::vec3& eb = b.halfExtents;
    // b's centre well inside a (a car in its slot): then no axis below can separate them, as
    // each projection of t is bounded by a's own reach along it, with a margin far wider than
    // the rounding of either side. The same answer, without R.
    if (std::abs(t[0]) <= 0.99f * ea[0] && std::abs(t[1]) <= 0.99f * ea[1] && std::abs(t[2]) <= 0.99f * ea[2] &&
        eb[0] >= 0.0f && eb[1] >= 0.0f && eb[2] >= 0.0f) {
        return true;
    }
    // Separating axes: the three face normals of each box and the nine edge-pair crosses.
    // R expresses b's axes in a's frame.
    glm::mat3 R, absR;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            R[i][j] = glm::dot(a.axes[i], b.axes[j]);
            // The epsilon keeps near-parallel edge crosses (near-zero axes) from
            // separating boxes that overlap.
            absR[i][j] = std::abs(R[i][j]) + 1e-6f;
        }
    }

    for (int i = 0; i < 3; ++i) {
        float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::abs(t[i]) > ea[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        float proj = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
        if (std::abs(proj) > ra + eb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            float proj = t[i2] * R[i1][j] - t[i1] * R[i2][j];
            if (std::abs(proj) > ra + rb) return false;
        }
    }
    return true;
}

bool BoxSphere(const Shape& box, const Shape& sphere) {
    glm::vec3 d = sphere.center - box.center;
    float dist2 = 0.0f;
    for (int i = 0; i < 3; ++i) {
        float p = glm::dot(d, box.axes[i]);
        float out = std::abs(p) - box.halfExtents[i];
        if (out > 0.0f) dist2 += out * out;
    }
    return dist2 <= sphere.radius * sphere.radius;
}

}  // namespace

bool Overlap(const Shape& a, const Shape& b) {
    using K = Shape::Kind;
    if (a.kind == K::Box && b.kind == K::Box) return BoxBox(a, b);
    if (a.kind == K::Box) return BoxSphere(a, b);
    if (b.kind == K::Box) return BoxSphere(b, a);
    glm::vec3 d = b.center - a.center;
    float r = a.radius + b.radius;
    return glm::dot(d, d) <= r * r;
}

float RayEnter(const Shape& s, const glm::vec3& origin, const glm::vec3& dir, glm::vec3& normal) {
    if (s.kind == Shape::Kind::Sphere) {
        glm::vec3 oc = origin - s.center;
        float c = glm::dot(oc, oc) - s.radius * s.radius;
        if (c < 0.0f) return -1.0f;  // starts inside
        float b = glm::dot(oc, dir);
        float disc = b * b - c;
        if (disc < 0.0f) return -1.0f;
        float t = -b - std::sqrt(disc);
        if (t < 0.0f) return -1.0f;
        glm::vec3 n = origin + dir * t - s.center;
        float len = glm::length(n);
        normal = len > 0.0f ? n / len : -dir;
        return t;
    }
    // Slabs in the box's own frame.
    glm::vec3 d = origin - s.center;
    float tEnter = -std::numeric_limits<float>::infinity();
    float tExit = std::numeric_limits<float>::infinity();
    int enterAxis = -1;
    float enterSign = 0.0f;
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        float o = glm::dot(d, s.axes[i]);
        float v = glm::dot(dir, s.axes[i]);
        float h = s.halfExtents[i];
        if (std::abs(o) > h) inside = false;
        if (std::abs(v) < 1e-12f) {
            if (std::abs(o) > h) return -1.0f;  // parallel and outside this slab
            continue;
        }
        float t1 = (-h - o) / v;
        float t2 = (h - o) / v;
        float sign = -1.0f;  // entering through the -h face
        if (t1 > t2) {
            std::swap(t1, t2);
            sign = 1.0f;
        }
        if (t1 > tEnter) {
            tEnter = t1;
            enterAxis = i;
            enterSign = sign;
        }
        tExit = std::min(tExit, t2);
        if (tEnter > tExit) return -1.0f;
    }
    if (inside || enterAxis < 0 || tEnter < 0.0f) return -1.0f;
    normal = s.axes[enterAxis] * enterSign;
    return tEnter;
}

}  // namespace engine
