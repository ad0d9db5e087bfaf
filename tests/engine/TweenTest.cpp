/*
 * Plays tweens on a real runtime in steps of a hundredth of a second and checks where they leave
 * the object. The fixture's scene callback creates that object, so go is set only once SetUp has
 * loaded the scene and stepped. The curve test needs no runtime and calls Evaluate directly.
 */
#include <gtest/gtest.h>

#include "engine/Ease.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"

using namespace engine;

TEST(TweenEase, EveryEaseStartsAtZeroAndEndsAtOne) {
    for (Ease e : {Ease::Default, Ease::Linear, Ease::OutQuad, Ease::OutBack, Ease::InBack, Ease::InOutSine}) {
        EXPECT_NEAR(Evaluate(e, 0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(Evaluate(e, 1.0f), 1.0f, 1e-6f);
    }
    EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1.0f) << "out-back overshoots";
    EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.0f) << "in-back pulls back first";
}

namespace {
struct TweenFixture : ::testing::Test {
    Runtime rt;
    GameObject* go = nullptr;
    void SetUp() override {
        rt.RegisterScene(0, "s", [this](Scene& s) { go = &s.CreateObject("icon"); });
        rt.LoadScene(0);
        rt.Step(0.0f);
    }
    void Run(float seconds) {
        // Adding 0.5 before the cast rounds to the nearest step, so a product just under a whole
        // number doesn't lose one.
        for (int i = 0; i < static_cast<int>(seconds * 100 + 0.5f); ++i) rt.Step(0.01f);
    }
};
}  // namespace

TEST_F(TweenFixture, DelayThenMoveTakesItsStartWhenTheDelayEnds) {
    bool done = false;
    rt.tweens.Move(*go, {10, 0, 0}, 1.0f).SetDelay(0.5f).SetEase(Ease::Linear).OnComplete([&] { done = true; });
    Run(0.3f);
    go->transform.SetLocalPosition({2, 0, 0});  // moved during the delay: the tween starts from here
    Run(0.7f);
    // One second less the 0.5 delay is half the tween: 2 + 8 * 0.5 = 6. A start taken at the call
    // would give 5.
    EXPECT_NEAR(go->transform.position().x, 2 + 8 * 0.5f, 0.1f);
    EXPECT_FALSE(done);
    Run(0.6f);
    EXPECT_FLOAT_EQ(go->transform.position().x, 10.0f);
    EXPECT_TRUE(done);
}

TEST_F(TweenFixture, YoyoOfTwoLoopsPulsesAndComesBack) {
    int completes = 0;
    rt.tweens.Scale(*go, 1.1f, 0.5f).SetLoops(2, LoopType::Yoyo).SetEase(Ease::InOutSine).OnComplete([&] { ++completes; });
    Run(0.5f);
    EXPECT_NEAR(go->transform.localScale().x, 1.1f, 1e-3f);
    // One step beyond the second loop's end, so rounding in the summed steps can't leave it
    // unfinished.
    Run(0.51f);
    EXPECT_FLOAT_EQ(go->transform.localScale().x, 1.0f);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(rt.tweens.count(), 0u);
}

TEST_F(TweenFixture, ATweenOfADestroyedObjectJustStops) {
    rt.tweens.Move(*go, {1, 1, 1}, 1.0f);
    rt.Destroy(*go);
    Run(0.1f);
    EXPECT_EQ(rt.tweens.count(), 0u);
}
