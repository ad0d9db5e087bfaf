#include "render/RedrawAreas.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using render::RedrawAreas;

struct Thing {
    uint64_t print;
    glm::ivec4 box;
};

// Draws two frames of `width` x `height`: the first settles what is kept.
RedrawAreas TwoFrames(const std::vector<Thing>& first, const std::vector<Thing>& second, uint64_t setting2 = 7,
                      int width = 540, int height = 960) {
    RedrawAreas a;
    a.BeginFrame(540, 960, 7);
    for (const Thing& t : first) a.Add(t.print, t.box);
    a.EndFrame();
    EXPECT_TRUE(a.all());  // nothing kept before the first frame
    a.BeginFrame(width, height, setting2);
    for (const Thing& t : second) a.Add(t.print, t.box);
    a.EndFrame();
    return a;
}

bool Inside(const glm::ivec4& in, const std::vector<glm::ivec4>& boxes) {
    for (const glm::ivec4& b : boxes) {
        if (b.x <= in.x && b.y <= in.y && b.z >= in.z && b.w >= in.w) return true;
    }
    return false;
}

TEST(RedrawAreas, WhatMovedIsRedrawnWhereItWasAndWhereItIs) {
    const Thing car{1, {10, 10, 40, 30}}, movedCar{2, {300, 500, 330, 520}}, pump{3, {100, 100, 140, 160}};
    RedrawAreas still = TwoFrames({car, pump}, {pump, car});
    EXPECT_FALSE(still.all());
    EXPECT_TRUE(still.boxes().empty());

    RedrawAreas moved = TwoFrames({car, pump}, {movedCar, pump});
    EXPECT_FALSE(moved.all());
    EXPECT_TRUE(Inside(car.box, moved.boxes()));
    EXPECT_TRUE(Inside(movedCar.box, moved.boxes()));
    EXPECT_FALSE(Inside(pump.box, moved.boxes()));

    // Two of the same and then one: one of them went.
    RedrawAreas fewer = TwoFrames({car, car, pump}, {car, pump});
    EXPECT_TRUE(Inside(car.box, fewer.boxes()));

    // What lies off the window is cut to it.
    RedrawAreas off = TwoFrames({}, {{4, {-50, -50, 20, 20}}});
    ASSERT_EQ(off.boxes().size(), 1u);
    EXPECT_EQ(off.boxes()[0], glm::ivec4(0, 0, 20, 20));
}

TEST(RedrawAreas, ANewSettingSizeOrForgettingRedrawsEverything) {
    const Thing car{1, {10, 10, 40, 30}};
    // A new setting (the view panning) or most of the window changing is movement, which
    // the next frame likely draws whole too; a new size or a forgotten frame is not.
    const RedrawAreas setting = TwoFrames({car}, {car}, 8);
    EXPECT_TRUE(setting.all());
    EXPECT_TRUE(setting.moved());
    const RedrawAreas size = TwoFrames({car}, {car}, 7, 600, 960);
    EXPECT_TRUE(size.all());
    EXPECT_FALSE(size.moved());
    const RedrawAreas most = TwoFrames({car}, {car, {2, {0, 0, 540, 700}}});
    EXPECT_TRUE(most.all());
    EXPECT_TRUE(most.moved());
    EXPECT_FALSE(TwoFrames({car}, {{2, {0, 0, 100, 100}}}).moved());

    RedrawAreas a = TwoFrames({car}, {car});
    a.Forget();
    a.BeginFrame(540, 960, 8);
    a.Add(car.print, car.box);
    a.EndFrame();
    EXPECT_TRUE(a.all());
    EXPECT_FALSE(a.moved());
}

TEST(RedrawAreas, ManyBoxesBecomeAFewThatHoldThemAll) {
    std::vector<Thing> before, after;
    for (int i = 0; i < 20; ++i) {
        // Small things far apart, each moving a little.
        const int x = (i % 5) * 100, y = (i / 5) * 200;
        before.push_back({static_cast<uint64_t>(100 + i), {x, y, x + 12, y + 12}});
        after.push_back({static_cast<uint64_t>(200 + i), {x + 3, y + 3, x + 15, y + 15}});
    }
    RedrawAreas a = TwoFrames(before, after);
    ASSERT_FALSE(a.all());
    EXPECT_LE(a.boxes().size(), static_cast<size_t>(RedrawAreas::kMaxBoxes));
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_TRUE(Inside(before[i].box, a.boxes())) << i;
        EXPECT_TRUE(Inside(after[i].box, a.boxes())) << i;
    }
    // Nearby boxes join, far ones stay apart.
    RedrawAreas two = TwoFrames({{1, {0, 0, 10, 10}}, {2, {500, 900, 510, 910}}}, {{3, {2, 2, 12, 12}}, {4, {502, 902, 512, 912}}});
    EXPECT_EQ(two.boxes().size(), 2u);
}

}  // namespace
