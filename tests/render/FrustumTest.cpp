#include "render/Frustum.h"

#include <gtest/gtest.h>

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
