#include <gtest/gtest.h>

#include "PhysicsFixture.h"

using namespace engine;

namespace {

struct ShapeDesc {
    enum Kind { Box, Ball } kind = Box;
    glm::vec3 pos{0.0f};
    glm::vec3 euler{0.0f};
    glm::vec3 size{1.0f};  // box size; x is the radius for a ball
    glm::vec3 scale{1.0f};
    glm::vec3 center{0.0f};
};

struct OverlapCase {
    const char* name;
    ShapeDesc a, b;
    bool overlap;
};

ShapeDesc B(glm::vec3 pos, glm::vec3 euler = {}, glm::vec3 size = glm::vec3(1.0f)) { return {ShapeDesc::Box, pos, euler, size}; }
ShapeDesc S(glm::vec3 pos, float r) { return {ShapeDesc::Ball, pos, {}, glm::vec3(r)}; }

const OverlapCase kCases[] = {
    {"boxes apart", B({0, 0, 0}), B({1.5f, 0, 0}), false},
    {"boxes touching faces", B({0, 0, 0}), B({1, 0, 0}), true},
    {"boxes overlapping", B({0, 0, 0}), B({0.9f, 0, 0}), true},
    {"boxes apart on y only", B({0, 0, 0}), B({0.2f, 1.2f, 0}), false},
    // Turned 45° about y the box is a diamond reaching 0.707 along x.
    {"unturned box falls short", B({0, 0, 0}), B({1.1f, 0, 0}), false},
    {"turned box reaches", B({0, 0, 0}, {0, 45, 0}), B({1.1f, 0, 0}), true},
    {"turned box: bounds overlap, box does not", B({0, 0, 0}, {0, 45, 0}), B({1.15f, 0, 1.15f}), false},
    {"two diamonds apart", B({0, 0, 0}, {0, 45, 0}), B({1.5f, 0, 0}, {0, 45, 0}), false},
    {"two diamonds overlapping", B({0, 0, 0}, {0, 45, 0}), B({1.35f, 0, 0}, {0, 45, 0}), true},
    // Crossed ridges: no face normal separates these, only the cross of the two edges.
    {"crossed ridges apart", B({0, 0, 0}, {0, 0, 45}), B({0, 1.6f, 0}, {45, 0, 0}), false},
    {"crossed ridges overlapping", B({0, 0, 0}, {0, 0, 45}), B({0, 1.3f, 0}, {45, 0, 0}), true},
    {"long turned box", B({0, 0, 0}, {0, 90, 0}, {4, 1, 1}), B({0, 0, 1.9f}), true},
    {"long box turned away", B({0, 0, 0}, {0, 90, 0}, {4, 1, 1}), B({1.9f, 0, 0}), false},
    {"sphere touching box face", B({0, 0, 0}), S({1, 0, 0}, 0.5f), true},
    {"sphere inside box", B({0, 0, 0}, {}, {4, 4, 4}), S({0.5f, 0, 0}, 0.2f), true},
    {"sphere off a box corner", B({0, 0, 0}), S({0.9f, 0, 0.9f}, 0.5f), false},
    {"sphere at a box corner", B({0, 0, 0}), S({0.8f, 0, 0.8f}, 0.5f), true},
    {"sphere reaches turned box tip", B({0, 0, 0}, {0, 45, 0}), S({0.95f, 0, 0}, 0.3f), true},
    {"sphere short of turned box tip", B({0, 0, 0}, {0, 45, 0}), S({1.05f, 0, 0}, 0.3f), false},
    {"spheres touching", S({0, 0, 0}, 0.5f), S({0, 0, 1}, 0.5f), true},
    {"spheres apart", S({0, 0, 0}, 0.5f), S({0, 0, 1.01f}, 0.5f), false},
    {"scaled box reaches", {ShapeDesc::Box, {0, 0, 0}, {}, glm::vec3(1), {3, 1, 1}}, B({1.9f, 0, 0}), true},
    {"scaled sphere takes largest axis", {ShapeDesc::Ball, {0, 0, 0}, {}, glm::vec3(0.5f), {1, 1, 2}}, S({0, 0, 1.4f}, 0.5f), true},
    {"offset centre", {ShapeDesc::Box, {0, 0, 0}, {}, glm::vec3(1), glm::vec3(1), {3, 0, 0}}, B({3.5f, 0, 0}), true},
    // +90° about y carries local +x to world -z.
    {"offset centre turns with the box", {ShapeDesc::Box, {0, 0, 0}, {0, 90, 0}, glm::vec3(1), glm::vec3(1), {3, 0, 0}},
     B({0, 0, -3}), true},
    {"offset centre turned away", {ShapeDesc::Box, {0, 0, 0}, {0, 90, 0}, glm::vec3(1), glm::vec3(1), {3, 0, 0}},
     B({3, 0, 0}), false},
};

struct PhysicsShapes : PhysicsFixture {
    Collider& Make(const ShapeDesc& s, const char* name) {
        GameObject& go = Object(name, s.pos, s.euler);
        go.transform.SetLocalScale(s.scale);
        Collider* c;
        if (s.kind == ShapeDesc::Box) {
            auto* b = go.AddComponent<BoxCollider>();
            b->SetSize(s.size);
            c = b;
        } else {
            auto* b = go.AddComponent<SphereCollider>();
            b->SetRadius(s.size.x);
            c = b;
        }
        c->SetCenter(s.center);
        return *c;
    }
};

}  // namespace

TEST_F(PhysicsShapes, OverlapTable) {
    for (const OverlapCase& k : kCases) {
        SCOPED_TRACE(k.name);
        Collider& a = Make(k.a, "a");
        Collider& b = Make(k.b, "b");
        EXPECT_EQ(Overlap(a.worldShape(), b.worldShape()), k.overlap);
        EXPECT_EQ(Overlap(b.worldShape(), a.worldShape()), k.overlap) << "order must not matter";
        if (k.overlap) {
            EXPECT_TRUE(a.bounds().Overlaps(b.bounds())) << "the broad phase would drop it";
        }
    }
}

TEST_F(PhysicsShapes, ShapeFollowsParentMoveTurnAndScale) {
    GameObject& parent = Object("parent", {10, 0, 0}, {0, 90, 0});
    parent.transform.SetLocalScale(glm::vec3(2.0f));
    auto* box = Object("child", {1, 0, 0}, {}, &parent.transform).AddComponent<BoxCollider>();
    box->SetSize({1, 1, 3});

    Shape s = box->worldShape();
    // Local +x turns to -z and doubles: the child sits at (10, 0, -2), 2 × 1 × 6 in its frame.
    EXPECT_NEAR(s.center.x, 10.0f, 1e-4f);
    EXPECT_NEAR(s.center.z, -2.0f, 1e-4f);
    EXPECT_NEAR(s.halfExtents.x, 1.0f, 1e-4f);
    EXPECT_NEAR(s.halfExtents.z, 3.0f, 1e-4f);
    Aabb bb = box->bounds();
    EXPECT_NEAR(bb.min.x, 7.0f, 1e-4f);  // the long side now lies along x
    EXPECT_NEAR(bb.max.x, 13.0f, 1e-4f);
    EXPECT_NEAR(bb.min.z, -3.0f, 1e-4f);
    EXPECT_NEAR(bb.max.z, -1.0f, 1e-4f);
}
