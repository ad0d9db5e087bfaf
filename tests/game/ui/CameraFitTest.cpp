#include "game/ui/CameraFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/trigonometric.hpp>

namespace {

float HalfWidth(float fov, float aspect) { return std::tan(glm::radians(fov) * 0.5f) * aspect; }

// Portrait phones from 9:16 to 9:21 see the same width of the site; wider screens keep
// the framed height instead of losing it.
TEST(CameraFit, KeepsTheFramedWidthOnNarrowerScreens) {
    const float fov = 52, design = 9.0f / 16.0f;
    struct Case {
        float aspect;
        bool keepsWidth;
    };
    for (Case c : {Case{9.0f / 16.0f, true}, Case{9.0f / 19.5f, true}, Case{9.0f / 21.0f, true}, Case{3.0f / 4.0f, false},
                   Case{16.0f / 9.0f, false}}) {
        SCOPED_TRACE(c.aspect);
        float got = game::CameraFit::FovFor(fov, design, c.aspect);
        if (c.keepsWidth) {
            EXPECT_NEAR(HalfWidth(got, c.aspect), HalfWidth(fov, design), 1e-5f);
        } else {
            EXPECT_FLOAT_EQ(got, fov);
        }
        EXPECT_LT(got, 180.0f);
    }
    EXPECT_FLOAT_EQ(game::CameraFit::FovFor(fov, design, 0.0f), fov) << "no screen yet";
}

}  // namespace
