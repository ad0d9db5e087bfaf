#include "render/Frustum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace {

// A camera at the origin looking down -z, 60 degrees tall, square, 1 to 100 deep.
struct Case {
    const char* what;
    glm::vec3 centre;
    float radius;
    bool shown;
};

TEST(Frustum, KeepsWhatTheViewCanShowAndWhatReachesIntoIt) {
    const glm::mat4 vp = glm::perspective(glm::radians(60.0f), 1.0f, 1.0f, 100.0f);
    const auto planes = render::FrustumPlanes(vp);
    for (const Case& c : {Case{"straight ahead", {0, 0, -50}, 1, true}, Case{"behind", {0, 0, 20}, 1, false},
                          Case{"past the far plane", {0, 0, -130}, 1, false}, Case{"far to the side", {80, 0, -50}, 1, false},
                          Case{"outside, but reaching in", {32, 0, -50}, 5, true},
                          Case{"just outside the edge", {32, 0, -50}, 1, false}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(render::SphereInFrustum(planes, c.centre, c.radius), c.shown);
    }
}

}  // namespace

namespace {

glm::mat4 LookingDown(float pitchDegrees, float height) {
    const float p = glm::radians(pitchDegrees);
    const glm::vec3 eye(0, height, 0), fwd(0, -std::sin(p), std::cos(p));
    return glm::perspective(glm::radians(52.0f), 9.0f / 16.0f, 1.0f, 400.0f) * glm::lookAt(eye, eye + fwd, {0, 1, 0});
}

}  // namespace

// The lawn is painted by the clear only where the view's ground lies wholly on it: the
// corners must be where the view meets the ground, and a view that sees the sky has none.
TEST(Frustum, FindsTheGroundAViewShowsOrSaysItSeesPastIt) {
    std::array<glm::vec3, 4> c{};
    ASSERT_TRUE(render::ViewedGroundCorners(LookingDown(55, 30), 0.0f, c));
    for (const glm::vec3& p : c) EXPECT_NEAR(p.y, 0.0f, 1e-3f);
    // Near corners straddle the axis below the camera, the far ones lie further and wider.
    EXPECT_LT(c[0].x * c[1].x, 0.0f);
    EXPECT_GT(c[2].z, c[1].z + 5.0f);
    EXPECT_GT(std::abs(c[2].x - c[3].x), std::abs(c[1].x - c[0].x));
    // Each corner projects back onto its corner of the screen.
    const glm::mat4 vp = LookingDown(55, 30);
    const float sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; ++i) {
        glm::vec4 s = vp * glm::vec4(c[static_cast<size_t>(i)], 1.0f);
        EXPECT_NEAR(s.x / s.w, sx[i], 1e-3f);
        EXPECT_NEAR(s.y / s.w, sy[i], 1e-3f);
    }
    EXPECT_FALSE(render::ViewedGroundCorners(LookingDown(15, 30), 0.0f, c)) << "the top of the view is sky";
    EXPECT_FALSE(render::ViewedGroundCorners(LookingDown(55, -2), 0.0f, c)) << "under the ground";
}

// Views that show no fog are drawn without it: only when all they show is nearer than where
// it starts, which the far top of a view that looks down at a shallow angle is not.
TEST(Frustum, SaysWhetherAllAViewShowsIsNearerThanADistance) {
    struct Case {
        float pitch, height, distance;
        bool nearer;
    };
    // 52 degrees high: the top of a view pitched 55 down meets the ground 29 degrees down,
    // 62 m off from 30 m up; pitched 80 down, 54 degrees and 37 m.
    const Case cases[] = {{55, 30, 100, true}, {55, 30, 50, false}, {80, 30, 50, true}, {80, 30, 30, false},
                          {15, 30, 1000, false} /* sees the sky */};
    for (const Case& c : cases) {
        EXPECT_EQ(render::ViewNearerThan(LookingDown(c.pitch, c.height), {0, c.height, 0}, c.distance), c.nearer)
            << c.pitch << " degrees down from " << c.height << " m, within " << c.distance << " m";
    }
}
