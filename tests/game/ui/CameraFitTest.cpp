#include "game/ui/CameraFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/trigonometric.hpp>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"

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

// The fit follows the camera of its own object: one added after the first frames, and in a
// copy of the object the copy's camera, not the original's.
TEST(CameraFit, FitsTheCameraOfItsOwnObject) {
    engine::Runtime rt;
    rt.screen = {900, 2100};  // 9:21, narrower than framed
    engine::GameObject* rig = nullptr;
    rt.RegisterScene(0, "s", [&](engine::Scene& s) {
        rig = &s.CreateObject("Rig");
        rig->AddComponent<game::CameraFit>();
    });
    rt.LoadScene(0);
    rt.Step(1.0f / 60);
    rt.Step(1.0f / 60);
    const float want = game::CameraFit::FovFor(52, 9.0f / 16.0f, 900.0f / 2100.0f);
    auto* cam = rig->AddComponent<engine::Camera>();
    rt.Step(1.0f / 60);
    EXPECT_FLOAT_EQ(cam->fieldOfView, want) << "a camera added later";
    engine::GameObject& copy = rt.Instantiate(*rig);
    auto* copyCam = copy.GetComponent<engine::Camera>();
    ASSERT_NE(copyCam, nullptr);
    copyCam->fieldOfView = 10;
    cam->fieldOfView = 20;
    rt.Step(1.0f / 60);
    EXPECT_FLOAT_EQ(copyCam->fieldOfView, want) << "the copy fits its own camera";
    EXPECT_FLOAT_EQ(cam->fieldOfView, want);
}

}  // namespace
