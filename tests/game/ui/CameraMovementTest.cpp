/*
 * Drives a small camera scene with simulated touches and checks panning, its bounds, the drag flag
 * that suppresses taps, and the camera shake. Build makes the scene and runs one frame; the
 * pointer helpers then send one event and step one frame, so the components see presses, moves and
 * releases in separate frames. Panning moves the rig while shaking moves the camera beneath it,
 * which lets the tests check the two apart. isDragOn links the camera to the scene objects:
 * TapProbe reads it at a release to tell a tap from the end of a pan.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/GameFixture.h"
#include "game/ui/CameraMovement.h"
#include "game/ui/CameraShake.h"
#include "game/ui/PointerOverUi.h"

namespace {

using game::CameraMovement;
using game::CameraShake;

// A scene object that obeys the tap rule every scene object shares.
class TapProbe : public engine::Behaviour<TapProbe> {
public:
    int taps = 0;
    // The flag is read at the moment of release, so the camera must clear it only after this
    // callback has run. Cleared earlier, the end of a pan would count as a tap.
    void OnPointerUpAsButton() override {
        if (game::IsPointerOverUIObject() || CameraMovement::instance->isDragOn) return;
        ++taps;
    }
};

struct Bounds {
    glm::vec3 lo, hi;
};

// A rig with its camera and bound markers, a ground that takes every tap, and an
// interface strip along the bottom of a 540x960 screen (y below 150 px).
struct CameraControl : GameFixture {
    // Lies inside the default bounds on every axis, so a freshly built rig rests here unclamped.
    // Its height of 20 is also the depth WorldUnder measures at.
    static constexpr glm::vec3 kStart{0, 20, -17};
    engine::GameObject* rig = nullptr;
    engine::GameObject* cam = nullptr;
    engine::GameObject* ground = nullptr;
    CameraMovement* move = nullptr;
    CameraShake* shake = nullptr;
    TapProbe* probe = nullptr;

    // The default bounds leave 3 units of travel either way on x and z and none on y, where both
    // limits are 20. A test may call this again to start over: the scene is registered and loaded
    // anew, and the pointers below are set to the new objects.
    void Build(Bounds b = {{-3, 20, -20}, {3, 20, -14}}) {
        rt->screen = {540, 960};
        rt->RegisterScene(0, "camera", [this, b](engine::Scene& s) {
            engine::GameObject& bounds = s.CreateObject("CameraBounds");
            // A marker gives just one limit, the coordinate it is named after; its other two stay
            // zero.
            auto marker = [&](const char* name, glm::vec3 at) {
                engine::GameObject& m = s.CreateObject(name, &bounds.transform);
                m.transform.SetLocalPosition(at);
                return engine::Ref<engine::GameObject>(m);
            };
            rig = &s.CreateObject("CameraRig");
            rig->transform.SetLocalPosition({3, 7, 1});  // anywhere: the first frame moves it
            move = rig->AddComponent<CameraMovement>();
            move->camAtStart = kStart;
            move->minX = marker("minX", {b.lo.x, 0, 0});
            move->maxX = marker("maxX", {b.hi.x, 0, 0});
            move->minY = marker("minY", {0, b.lo.y, 0});
            move->maxY = marker("maxY", {0, b.hi.y, 0});
            move->minZ = marker("minZ", {0, 0, b.lo.z});
            move->maxZ = marker("maxZ", {0, 0, b.hi.z});
            // The camera is a child of the rig, so its local position stays the same during a pan
            // and changes only with a shake.
            cam = &s.CreateObject("Main Camera", &rig->transform);
            cam->tag = "MainCamera";
            cam->transform.SetLocalEulerAngles({50, 0, 0});
            cam->AddComponent<engine::Camera>()->fieldOfView = 50;
            shake = cam->AddComponent<CameraShake>();

            ground = &s.CreateObject("Ground");
            probe = ground->AddComponent<TapProbe>();

            engine::GameObject& canvas = engine::CreateCanvas(s, "HUD");
            engine::GameObject& strip = s.CreateObject("BottomStrip", &canvas.transform);
            auto* r = strip.AddComponent<engine::RectTransform>();
            r->anchorMin = r->anchorMax = r->pivot = {0.5f, 0.0f};
            // On this 540 px wide screen the canvas is drawn at half size, so 1080 x 300 units
            // cover the full width and the lowest 150 px.
            r->sizeDelta = {1080, 300};
            r->SetAnchoredPosition({0, 0});
            strip.AddComponent<engine::Image>();
        });
        // The ground's collider covers the whole view, under the interface too.
        rt->pickObject = [this](glm::vec2) { return ground; };
        rt->LoadScene(0);
        // The first frame lets the rig move to its start, so tests begin from kStart and not from
        // the position given above.
        Frame();
    }

    glm::vec3 RigPos() const { return rig->transform.position(); }
    void Press(glm::vec2 p) {
        rt->input.PointerDown(p);
        Frame();
    }
    void MoveTo(glm::vec2 p) {
        rt->input.PointerMove(p);
        Frame();
    }
    void Release(glm::vec2 p) {
        rt->input.PointerUp(p);
        Frame();
    }
    void Tap(glm::vec2 p) {
        Press(p);
        Release(p);
    }
    // Presses at `from` and slides to `to` in even steps, still held.
    void DragHeld(glm::vec2 from, glm::vec2 to, int steps = 8) {
        Press(from);
        // The last step has a fraction of exactly 1, so the drag ends on `to` itself whatever the
        // number of steps.
        for (int i = 1; i <= steps; ++i) MoveTo(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
    }
    glm::vec3 WorldUnder(glm::vec2 screen) const {
        // The third component is the distance in front of the camera. Using the same depth before
        // and after a pan makes the two points comparable.
        return engine::Camera::main()->ScreenToWorldPoint(glm::vec3(screen, kStart.y));
    }
};

constexpr glm::vec2 kSceneA{270, 600}, kSceneB{300, 520}, kOverUi{270, 60};

TEST_F(CameraControl, FirstFramePutsTheRigAtItsStartAndSwitchesMultiTouchOff) {
    Build();
    EXPECT_EQ(CameraMovement::instance, move);
    EXPECT_EQ(CameraShake::instance, shake);
    EXPECT_EQ(RigPos(), kStart);
    EXPECT_FALSE(rt->input.multiTouchEnabled);
}

TEST_F(CameraControl, PannedViewKeepsTheTouchedPointUnderTheFinger) {
    // Wide bounds on x and z; y is pinned, as in the game.
    Build({{-100, 20, -100}, {100, 20, 100}});
    // Must be read before the press, while the rig is still at its start.
    glm::vec3 touched = WorldUnder(kSceneA);
    DragHeld(kSceneA, kSceneB);
    EXPECT_TRUE(move->isDragOn);
    glm::vec3 under = WorldUnder(kSceneB);
    EXPECT_NEAR(under.x, touched.x, 1e-3);
    EXPECT_NEAR(under.z, touched.z, 1e-3);
    EXPECT_FLOAT_EQ(RigPos().y, kStart.y) << "the height bound holds while x and z follow";
}

TEST_F(CameraControl, DragPastABoundStopsThatAxisWhileTheOthersFollow) {
    struct Case {
        const char* what;
        glm::vec2 to;
        int clampedAxis;  // 0 = x, 2 = z
        float bound;
    };
    // Finger right moves the view left (rig -x); finger down moves it away (rig +z).
    const Case cases[] = {
        {"past minX", {540, 560}, 0, -3.0f},
        {"past maxX", {0, 640}, 0, 3.0f},
        {"past maxZ", {250, 190}, 2, -14.0f},
        {"past minZ", {290, 960}, 2, -20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Where the drag would put the rig with no bounds at all...
        Build({{-1000, 20, -1000}, {1000, 20, 1000}});
        DragHeld(kSceneA, c.to);
        glm::vec3 free = RigPos();
        // The pointer is let go before the next Build, so no press carries over into the new
        // scene.
        Release(c.to);
        // ...and with them.
        Build();
        DragHeld(kSceneA, c.to);
        glm::vec3 held = RigPos();
        Release(c.to);
        int other = c.clampedAxis == 0 ? 2 : 0;
        EXPECT_FLOAT_EQ(held[c.clampedAxis], c.bound);
        EXPECT_NE(free[c.clampedAxis], c.bound) << "the case must reach past the bound";
        // Equal values on the free axis show that the limits act on each axis separately: reaching
        // one does not end the pan.
        EXPECT_NEAR(held[other], free[other], 1e-4);
        EXPECT_FLOAT_EQ(held.y, kStart.y);
    }
}

TEST_F(CameraControl, PressThatMovesOnePixelIsStillATap) {
    Build();
    Press(kSceneA);
    MoveTo(kSceneA + glm::vec2(1, 0));
    EXPECT_FALSE(move->isDragOn);
    // This is one pixel from the press point again, now on the other axis, so neither direction
    // starts a drag by itself.
    MoveTo(kSceneA + glm::vec2(0, 1));
    EXPECT_FALSE(move->isDragOn);
    Release(kSceneA + glm::vec2(0, 1));
    EXPECT_EQ(probe->taps, 1);
    EXPECT_EQ(RigPos(), kStart);
}

TEST_F(CameraControl, DragEndingOverTheInterfaceKeepsTheFlagUntilTheNextReleaseElsewhere) {
    Build();
    DragHeld(kSceneA, kSceneB);
    MoveTo(kOverUi);
    Release(kOverUi);
    EXPECT_TRUE(move->isDragOn) << "a release over the interface does not clear the flag";
    EXPECT_EQ(probe->taps, 0);

    Tap(kSceneA);  // the flag is still set when this release reaches the ground
    EXPECT_EQ(probe->taps, 0);
    EXPECT_FALSE(move->isDragOn) << "that release clears it";

    Tap(kSceneA);
    EXPECT_EQ(probe->taps, 1);
}

TEST_F(CameraControl, APressThatBeginsOnTheInterfaceNeverPansEvenWhenItSlidesOntoTheScene) {
    // The wide bounds matter here: tight ones could stop a wrong jump and hide part of it.
    Build({{-100, 20, -100}, {100, 20, 100}});
    DragHeld(kSceneA, kSceneB);  // an earlier pan leaves its start point behind
    Release(kSceneB);
    glm::vec3 before = RigPos();
    DragHeld(kOverUi, kSceneA);
    EXPECT_EQ(RigPos(), before) << "no jump back to the earlier press";
    EXPECT_FALSE(move->isDragOn);
    Release(kSceneA);
}

TEST_F(CameraControl, TapOverTheInterfaceDoesNotReachTheScene) {
    Build();
    // The ground is picked at every screen position, so only the interface check in TapProbe can
    // turn this tap away.
    Tap(kOverUi);
    EXPECT_EQ(probe->taps, 0);
    EXPECT_FALSE(move->isDragOn);
    EXPECT_EQ(RigPos(), kStart);
}

TEST_F(CameraControl, DuringAConferenceTheCameraNeitherPansNorTouchesTheFlag) {
    // The check is static and would outlive this test while pointing at its local variable. A
    // destructor clears it even when the ASSERT below leaves the test early.
    struct Reset {
        ~Reset() { CameraMovement::conferenceActiveCheck = nullptr; }
    } reset;
    Build();
    bool conference = true;
    CameraMovement::conferenceActiveCheck = [&] { return conference; };
    DragHeld(kSceneA, kSceneB);
    EXPECT_EQ(RigPos(), kStart);
    EXPECT_FALSE(move->isDragOn);
    Release(kSceneB);

    conference = false;
    DragHeld(kSceneA, kSceneB);
    ASSERT_TRUE(move->isDragOn);
    // The conference now starts in the middle of a drag, so the release that would normally clear
    // the flag is ignored.
    conference = true;
    Release(kSceneB);
    EXPECT_TRUE(move->isDragOn) << "a release during the conference leaves the flag alone";
}

TEST_F(CameraControl, SecondShakeStartsFromTheRestPosition) {
    Build();
    glm::vec3 rest = cam->transform.localPosition();
    shake->Shake(1.0f, 0.5f);
    Frame();
    Frame();
    ASSERT_NE(cam->transform.localPosition(), rest);

    // Begun while the first shake still has the camera displaced. Taking the current position as
    // the rest would leave the camera off centre for good.
    shake->Shake(0.1f, 0.05f);
    EXPECT_EQ(shake->originalPos, rest);
    // Twenty frames at 60 fps are about 0.33 s, well past the 0.1 s of the second shake but within
    // the 1 s of the first. Offsets limited to 0.05 therefore also show that the stronger shake
    // has stopped.
    for (int i = 0; i < 20; ++i) {
        glm::vec3 off = cam->transform.localPosition() - rest;
        EXPECT_LE(std::abs(off.x), 0.05f + 1e-6f);
        EXPECT_LE(std::abs(off.y), 0.05f + 1e-6f);
        EXPECT_EQ(off.z, 0.0f);
        Frame();
    }
    EXPECT_EQ(cam->transform.localPosition(), rest);
    EXPECT_FALSE(shake->cameraShakeCo);
}

TEST_F(CameraControl, ShortShakeDisplacesForAboutSixFramesAt60FpsThenRestores) {
    Build();
    glm::vec3 rest = cam->transform.localPosition();
    shake->Shake(0.1f, 0.05f);
    int displaced = 0;
    for (int i = 0; i < 30; ++i) {
        // The position is compared before the frame is stepped, so a displacement made directly by
        // Shake counts as well.
        if (cam->transform.localPosition() != rest) ++displaced;
        Frame();
    }
    // 0.1 s at 60 fps is 6 frames; one more or less is allowed for where the end falls between
    // frames.
    EXPECT_GE(displaced, 5);
    EXPECT_LE(displaced, 7);
    EXPECT_EQ(cam->transform.localPosition(), rest);
    EXPECT_FALSE(shake->cameraShakeCo);
    EXPECT_EQ(RigPos(), kStart) << "the shake moves the camera, not the rig";
}

}  // namespace
