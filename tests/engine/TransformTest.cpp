#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/GameObject.h"
#include "engine/Runtime.h"

using namespace engine;

namespace {
void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, eps))) << a.x << "," << a.y << "," << a.z << " vs " << b.x << "," << b.y << "," << b.z;
}
}  // namespace

TEST(Transform, EulerAnglesReadBackAsSetAndYawTurnsForwardToRight) {
    Runtime rt;
    GameObject go;
    for (glm::vec3 e : {glm::vec3(0, 90, 0), glm::vec3(30, 200, 10), glm::vec3(0, 270, 0), glm::vec3(85, 45, 0)}) {
        go.transform.SetEulerAngles(e);
        ExpectNear(go.transform.eulerAngles(), e, 1e-2f);
    }
    go.transform.SetEulerAngles({0, 90, 0});
    ExpectNear(go.transform.forward(), {1, 0, 0});
    go.transform.SetEulerAngles({90, 0, 0});
    ExpectNear(go.transform.forward(), {0, -1, 0});
}

TEST(Transform, ChildrenFollowParentsAndKeepWorldPoseWhenReparented) {
    Runtime rt;
    rt.RegisterScene(0, "s", [](Scene&) {});
    rt.LoadScene(0);
    rt.Step(0);
    Scene& s = *rt.activeScene();
    GameObject& parent = s.CreateObject("p");
    parent.transform.localPosition = {10, 0, 0};
    parent.transform.SetEulerAngles({0, 90, 0});
    GameObject& child = s.CreateObject("c", &parent.transform);
    child.transform.localPosition = {0, 0, 1};
    ExpectNear(child.transform.position(), {11, 0, 0});
    child.transform.SetParent(nullptr);
    ExpectNear(child.transform.position(), {11, 0, 0});
    ExpectNear(child.transform.forward(), {1, 0, 0});
    child.transform.LookAt({11, 0, 5});
    ExpectNear(child.transform.forward(), {0, 0, 1});
}
