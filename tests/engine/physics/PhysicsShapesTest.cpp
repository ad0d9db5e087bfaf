/*
 * Checks collider geometry without stepping the world: whether two shapes overlap, and whether a
 * collider's world shape and bounds follow its transform and fields. The overlap table is plain
 * data that PhysicsShapes::Make turns into real objects, so each row runs through the transform
 * and collider code before Overlap sees it. The later tests place colliders under a parent, first
 * against figures worked out by hand, then against a second collider built from the same local
 * values.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "PhysicsFixture.h"

using namespace engine;

namespace {

// Any field a row leaves out keeps its default, so a short initialiser means an unturned, unscaled
// shape centred on its object. Angles are in degrees.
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

// Rows that need a scale or a centre offset write out a ShapeDesc instead, as B and S leave both
// at their defaults.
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
    // A small box's centre against the face of a turned long box (local x is world -z there):
    // taken as inside only when it is.
    {"small box just inside a turned face", B({0, 0, 0}, {0, 90, 0}, {4, 1, 1}), B({0, 0, -1.99f}, {}, glm::vec3(0.01f)), true},
    {"small box just past a turned face", B({0, 0, 0}, {0, 90, 0}, {4, 1, 1}), B({0, 0, -2.02f}, {}, glm::vec3(0.01f)), false},
    {"small box past the turned box's side", B({0, 0, 0}, {0, 90, 0}, {4, 1, 1}), B({1.9f, 0, 0}, {}, glm::vec3(0.01f)), false},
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
    // Objects made here are not removed between rows, so those of earlier rows stay in the scene.
    // That does not affect the results, as the table test compares two given shapes and never asks
    // the world.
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
            // Checked one way only: bounds may overlap where the shapes do not, as in the turned
            // box row at (1.15, 1.15), but never the reverse.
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
    // Half extents are measured along the box's own axes, so the parent's turn does not swap them:
    // 1 × 2 / 2 = 1 and 3 × 2 / 2 = 3.
    EXPECT_NEAR(s.halfExtents.x, 1.0f, 1e-4f);
    EXPECT_NEAR(s.halfExtents.z, 3.0f, 1e-4f);
    Aabb bb = box->bounds();
    EXPECT_NEAR(bb.min.x, 7.0f, 1e-4f);  // the long side now lies along x
    EXPECT_NEAR(bb.max.x, 13.0f, 1e-4f);
    EXPECT_NEAR(bb.min.z, -3.0f, 1e-4f);
    EXPECT_NEAR(bb.max.z, -1.0f, 1e-4f);
}

// A kept shape follows every change to the bit, whether only its position moved (the
// shape is carried along) or its turn, scale or fields changed: it must be what a collider
// made afresh at the same place gives, or a borderline overlap could flip.
TEST_F(PhysicsShapes, AKeptShapeIsTheShapeMadeAfreshToTheBit) {
    // Uneven fractions, turns and scales make rounding show; with round numbers two different ways
    // of computing a shape could agree by luck.
    GameObject& group = Object("group", {3.3f, 0.2f, -1.7f}, {0, 33, 0});
    group.transform.SetLocalScale({1.3f, 1.0f, 0.7f});
    GameObject& box = Object("box", {0.7f, 0, 1.1f}, {0, 17, 0}, &group.transform);
    GameObject& ball = Object("ball", {-0.4f, 0.3f, 0.9f}, {}, &group.transform);
    auto* b = box.AddComponent<BoxCollider>();
    b->SetSize({1.1f, 0.6f, 2.3f});
    b->SetCenter({0.1f, 0.3f, -0.2f});
    auto* s = ball.AddComponent<SphereCollider>();
    s->SetRadius(0.37f);
    s->SetCenter({0, 0.41f, 0});
    // The changes add up, each starting from what the last one left, so their order matters: a
    // move right after a turn or a resize would show a shape carried along from before it.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"moved by the physics", [&] { box.transform.MoveBy({0.013f, 0, -0.021f}); ball.transform.MoveBy({-0.007f, 0, 0.019f}); }},
        {"moved again", [&] { box.transform.MoveBy({0.011f, 0, 0.002f}); ball.transform.MoveBy({0.003f, 0, 0.005f}); }},
        {"set where it stands", [&] { box.transform.SetPosition({4.1f, 0.2f, -0.9f}); ball.transform.SetPosition({2.9f, 0.5f, -0.8f}); }},
        {"turned", [&] { box.transform.SetLocalEulerAngles({0, 61, 0}); ball.transform.SetLocalEulerAngles({0, 61, 0}); }},
        {"the group moves", [&] { group.transform.SetLocalPosition({-2.1f, 0.2f, 5.3f}); }},
        {"the group turns", [&] { group.transform.SetLocalEulerAngles({0, 141, 0}); }},
        {"moved after the turn", [&] { box.transform.MoveBy({0.5f, 0, 0.25f}); ball.transform.MoveBy({0.5f, 0, 0.25f}); }},
        {"scaled", [&] { box.transform.SetLocalScale({1.2f, 1.0f, 0.9f}); ball.transform.SetLocalScale({1.0f, 1.6f, 1.0f}); }},
        {"new sizes", [&] { b->SetSize({0.8f, 0.6f, 1.9f}); s->SetRadius(0.52f); }},
        {"moved after the new sizes", [&] { box.transform.MoveBy({0.1f, 0, 0}); ball.transform.MoveBy({0.1f, 0, 0}); }},
        {"new centres", [&] { b->SetCenter({0, 0.2f, 0.4f}); s->SetCenter({0.1f, 0.2f, 0}); }},
    };
    // Builds a twin under the same group from the kept collider's local values. Copying these
    // rather than a world position gives both the same inputs bit for bit, with no conversion
    // through the parent to round them. Twins stay under the group and move with it, but are not
    // compared again.
    auto afresh = [&](const GameObject& like, const Collider& kept) {
        GameObject& twin = Object("twin", {}, {}, &group.transform);
        twin.transform.SetLocalPosition(like.transform.localPosition());
        twin.transform.SetLocalRotation(like.transform.localRotation());
        twin.transform.SetLocalScale(like.transform.localScale());
        Collider* c = nullptr;
        if (auto* kb = dynamic_cast<const BoxCollider*>(&kept)) {
            auto* nb = twin.AddComponent<BoxCollider>();
            nb->SetSize(kb->size());
            c = nb;
        } else {
            auto* ns = twin.AddComponent<SphereCollider>();
            // The reference cast throws std::bad_cast for any other kind of collider, so a new
            // kind needs a branch of its own here.
            ns->SetRadius(dynamic_cast<const SphereCollider&>(kept).radius());
            c = ns;
        }
        c->SetCenter(kept.center());
        return std::pair{c->worldShape(), c->bounds()};
    };
    // Both shapes are read before each change so that there is an earlier one to go stale;
    // otherwise a missed update could pass unnoticed.
    for (const auto& [what, change] : changes) {
        (void)b->worldShape();
        (void)s->worldShape();
        change();
        for (auto [go, c] : {std::pair<GameObject*, Collider*>{&box, b}, {&ball, s}}) {
            const Shape kept = c->worldShape();
            const Aabb keptBox = c->bounds();
            const auto [shape, bounds] = afresh(*go, *c);
            // Comparing bytes is stricter than comparing values: 0.0 and -0.0 differ, and so would
            // any padding, so a new field that leaves a gap in Shape could fail this with equal
            // values.
            EXPECT_EQ(std::memcmp(&kept, &shape, sizeof kept), 0) << what << ": " << go->name;
            EXPECT_EQ(std::memcmp(&keptBox, &bounds, sizeof keptBox), 0) << what << ": " << go->name;
        }
    }
}
