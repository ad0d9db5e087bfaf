#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/OwnPart.h"
#include "engine/Runtime.h"

using namespace engine;

namespace {

struct OwnPartFixture : ::testing::Test {
    Runtime rt;
    Scene* scene = nullptr;
    GameObject* car = nullptr;
    OwnPart<GameObject> kept;
    Ref<GameObject> handle;

    void SetUp() override {
        rt.RegisterScene(0, "s", [](Scene&) {});
        rt.LoadScene(0);
        rt.Step(1.0f / 60);
        scene = rt.activeScene();
        car = &scene->CreateObject("Car_1");
    }
    // What a car reads through a kept handle: its parts are the objects under it.
    GameObject* Read() {
        return kept.Get(handle, [this](const GameObject& t) { return t.transform.IsChildOf(car->transform); });
    }
};

// Each case reads the handle once while its target is kept, then changes the scene the way
// the game can, and reads again: a kept pointer must never outlive its target.
TEST_F(OwnPartFixture, AReadNeverHandsOutAnObjectThatIsGone) {
    struct Case {
        const char* what;
        bool under;       // the target hangs under the car
        bool reparent;    // it is moved to the top of the scene first, and destroyed after
    };
    for (const Case c : {Case{"a part destroyed on its own", true, false},
                         Case{"a part moved out from under the car, then destroyed", true, true},
                         Case{"an object that is not a part, destroyed", false, false}}) {
        SCOPED_TRACE(c.what);
        GameObject& target = scene->CreateObject("icon", c.under ? &car->transform : nullptr);
        handle = Ref<GameObject>(target);
        EXPECT_EQ(Read(), &target);
        EXPECT_EQ(Read(), &target);
        if (c.reparent) {
            target.transform.SetParent(nullptr, false);
            EXPECT_EQ(Read(), &target) << "still alive";
        }
        rt.Destroy(target);
        rt.Step(1.0f / 60);
        EXPECT_EQ(Read(), nullptr);
    }
}

TEST_F(OwnPartFixture, FollowsTheHandleWhenItIsPointedElsewhere) {
    GameObject& first = scene->CreateObject("a", &car->transform);
    GameObject& second = scene->CreateObject("b", &car->transform);
    handle = Ref<GameObject>(first);
    EXPECT_EQ(Read(), &first);
    handle = Ref<GameObject>(second);
    EXPECT_EQ(Read(), &second);
    handle.reset();
    EXPECT_EQ(Read(), nullptr);
}

}  // namespace
