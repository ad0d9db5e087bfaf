/*
 * Checks finding colliders by screen point, by ray and by sphere, and a tap reaching a component.
 * Pick tests aim by world point: ScreenOf projects it through the main camera to pixels, and
 * PickFromScreen turns those back into an object, whose name is compared. MainCamera() must
 * therefore run before ScreenOf or Picked. The ray and sphere tests query the physics directly and
 * need no camera.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "PhysicsFixture.h"

using namespace engine;

namespace {

struct PhysicsRaycast : PhysicsFixture {
    Camera* camera = nullptr;

    // A camera above and behind the origin, looking at it, as the game's is.
    void MainCamera(glm::vec3 pos = {0, 10, -10}) {
        GameObject& go = Object("camera", pos);
        go.tag = "MainCamera";
        go.transform.LookAt(glm::vec3(0.0f));
        camera = go.AddComponent<Camera>();
    }
    glm::vec2 ScreenOf(glm::vec3 world) const { return glm::vec2(camera->WorldToScreenPoint(world)); }
    // A pick that finds nothing gives an empty string, so hits and misses compare alike; an object
    // with no name would read as a miss.
    std::string Picked(glm::vec3 world) {
        GameObject* g = rt.physics().PickFromScreen(ScreenOf(world));
        return g ? g->name : "";
    }
};

class Tapped : public Behaviour<Tapped> {
public:
    int downs = 0;
    void OnPointerDown() override { ++downs; }
};

}  // namespace

TEST_F(PhysicsRaycast, PickReturnsTheNearestAlongTheCameraRay) {
    MainCamera();
    Box("far", {0, 0, 0});
    Box("near", {0, 5, -5});
    Box("aside", {4, 0, 0});
    // From (0, 10, -10) the line to the origin passes through (0, 5, -5), so both boxes lie on it
    // and the closer must win.
    EXPECT_EQ(Picked({0, 0, 0}), "near");
    EXPECT_EQ(Picked({4, 0, 0}), "aside");
    EXPECT_EQ(Picked({-4, 0, 0}), "");

    rt.Find("near")->SetActive(false);
    EXPECT_EQ(Picked({0, 0, 0}), "far") << "a hidden object is not hit";
}

TEST_F(PhysicsRaycast, PickHitsSpheresAndTriggerSlots) {
    MainCamera();
    Ball("ball", {3, 0, 2}, 0.5f);
    Box("slot", {-3, 0, 2}, glm::vec3(2, 0.1f, 2), true);
    EXPECT_EQ(Picked({3, 0, 2}), "ball");
    EXPECT_EQ(Picked({-3, 0, 2}), "slot");
    EXPECT_EQ(Picked({3.8f, 0, 2}), "") << "beside the sphere";
}

TEST_F(PhysicsRaycast, PickNeedsALiveMainCamera) {
    Box("box", {0, 0, 0});
    // No camera exists yet and ScreenOf would go through a null pointer, hence the fixed pixel.
    EXPECT_EQ(rt.physics().PickFromScreen({540, 960}), nullptr);
    MainCamera();
    EXPECT_EQ(Picked({0, 0, 0}), "box");
    camera->SetEnabled(false);
    // ScreenOf still projects through the disabled camera, so this is the same point that hit the
    // box above.
    EXPECT_EQ(rt.physics().PickFromScreen(ScreenOf({0, 0, 0})), nullptr);
}

TEST_F(PhysicsRaycast, TapOnAnObjectReachesItsComponents) {
    MainCamera();
    auto* tapped = Box("pump", {0, 0, 0}).gameObject().AddComponent<Tapped>();
    rt.input.PointerDown(ScreenOf({0, 0, 0}));
    rt.Step(1.0f / 60);
    EXPECT_EQ(tapped->downs, 1);
}

TEST_F(PhysicsRaycast, RayCases) {
    struct Case {
        const char* name;
        glm::vec3 origin, direction;
        float maxDistance;
        bool hitTriggers;
        const char* want;  // "" for a miss
        float distance;
        glm::vec3 normal;
    };
    // A unit box at the origin, the same box turned 45° about y at x = 10, a ball of
    // radius 1 at z = 10 and a trigger wall at x = -10.
    Box("box", {0, 0, 0});
    Box("diamond", {10, 0, 0}, glm::vec3(1), false, {0, 45, 0});
    Ball("ball", {0, 0, 10}, 1.0f);
    Box("wall", {-10, 0, 0}, glm::vec3(0.2f, 4, 4), true);
    // Half the diagonal of a unit square, 0.707, is both the reach of the diamond's tips and the
    // size of each part of its face normal. At x = 10.2 the face lies at z = -(0.707 - 0.2), about
    // 4.493 from z = -5.
    const float r2 = std::sqrt(0.5f);
    // The box's face is 4.5 from the start, so a limit of 4.4 misses. The ray pointing away ends
    // at x = -8, short of the wall's face at -9.9.
    const Case cases[] = {
        {"box face", {-5, 0, 0}, {1, 0, 0}, 100, true, "box", 4.5f, {-1, 0, 0}},
        {"unnormalised direction", {0, -5, 0}, {0, 7, 0}, 100, true, "box", 4.5f, {0, -1, 0}},
        {"beyond max distance", {-5, 0, 0}, {1, 0, 0}, 4.4f, true, "", 0, {}},
        {"pointing away", {-5, 0, 0}, {-1, 0, 0}, 3, true, "", 0, {}},
        {"starting inside", {0.2f, 0, 0}, {0, 1, 0}, 100, true, "", 0, {}},
        {"turned box face", {10.2f, 0, -5}, {0, 0, 1}, 100, true, "diamond", 5 - (r2 - 0.2f), {r2, 0, -r2}},
        {"inside turned box bounds, outside the box", {10.6f, 5, 0.6f}, {0, -1, 0}, 100, true, "", 0, {}},
        {"ball", {0, 0, 5}, {0, 0, 1}, 100, true, "ball", 4, {0, 0, -1}},
        {"ball off centre misses", {1.1f, 0, 5}, {0, 0, 1}, 100, true, "", 0, {}},
        {"trigger in front", {-20, 0, 0}, {1, 0, 0}, 100, true, "wall", 9.9f, {-1, 0, 0}},
        {"trigger skipped", {-20, 0, 0}, {1, 0, 0}, 100, false, "box", 19.5f, {-1, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RaycastHit hit;
        bool got = rt.physics().Raycast({k.origin, k.direction}, k.maxDistance, hit, k.hitTriggers);
        ASSERT_EQ(got, std::string(k.want) != "");
        if (!got) continue;
        EXPECT_EQ(hit.gameObject()->name, k.want);
        EXPECT_NEAR(hit.distance, k.distance, 1e-4f);
        // Distance counts world units whatever the direction's length: (0, 7, 0) from y = -5 must
        // still give 4.5 and a point at y = -0.5.
        glm::vec3 dir = glm::normalize(k.direction);
        EXPECT_NEAR(glm::length(hit.point - (k.origin + dir * k.distance)), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::length(hit.normal - k.normal), 0.0f, 1e-4f);
    }
}

TEST_F(PhysicsRaycast, OverlapSphereFindsTouchedColliders) {
    Box("box", {0, 0, 0});
    Box("turned", {3, 0, 0}, glm::vec3(1), false, {0, 45, 0});
    Box("slot", {0, 0, 3}, glm::vec3(1), true);
    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (Collider* c : cs) out.push_back(c->gameObject().name);
        std::sort(out.begin(), out.end());
        return out;
    };
    using Names = std::vector<std::string>;
    // Reaches the box face and the turned box's tip at x = 3 - 0.707, but not the slot.
    EXPECT_EQ(names(rt.physics().OverlapSphere({1.5f, 0, 0}, 1.0f)), (Names{"box", "turned"}));
    // The faces at z = 0.5 and z = 2.5 are each exactly one radius away, so touching counts as
    // found.
    EXPECT_EQ(names(rt.physics().OverlapSphere({0, 0, 1.5f}, 1.0f)), (Names{"box", "slot"}));
    EXPECT_EQ(names(rt.physics().OverlapSphere({0, 0, 1.5f}, 1.0f, false)), (Names{"box"}));
    EXPECT_TRUE(rt.physics().OverlapSphere({0, 5, 0}, 1.0f).empty());
}
