/*
 * Checks the press feedback of buttons and of scene objects with a collider: the object scales in
 * while held, springs back to exactly its rest scale and position, and the click or tap is still
 * judged correctly. The tests drive a real Runtime by changing rt.input and then stepping frames
 * of a sixtieth of a second, so the order is pointer change, step, then check. One fixture builds
 * a canvas button, and another places a camera and turns world points into screen positions. Poses
 * at rest are recorded before the press and compared without tolerance once the spring has had
 * time to finish.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/PressSquash.h"
#include "engine/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Counts completed taps. The callback comes when the pointer is released over the object it was
// pressed on, so a press alone leaves the count at 0.
class Taps : public Behaviour<Taps> {
public:
    int taps = 0;
    void OnPointerUpAsButton() override { ++taps; }
};

struct SquashFixture : ::testing::Test {
    Runtime rt;
    Scene* scene = nullptr;

    // The load is carried out by the next step, so the scene pointer can be fetched only after a
    // frame has run. Derived fixtures rely on it being set, since their constructors create
    // objects in it.
    SquashFixture() {
        rt.screen = {540, 960};
        rt.RegisterScene(0, "s", [](Scene&) {});
        rt.LoadScene(0);
        rt.Step(kFrame);
        scene = rt.activeScene();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt.Step(kFrame);
    }
    // Down at `at`, held a few frames while moving to `moveTo`, up at `releaseAt`.
    void Gesture(glm::vec2 at, std::optional<glm::vec2> moveTo, glm::vec2 releaseAt, int heldFrames = 12) {
        rt.input.PointerDown(at);
        rt.Step(kFrame);
        for (int i = 1; i < heldFrames; ++i) {
            // The fraction runs from 1/11 to 11/11 with the default 12 held frames, so the last
            // move lands exactly on the target. A single held frame skips the loop, and with it
            // the division by zero.
            if (moveTo) rt.input.PointerMove(at + (*moveTo - at) * (static_cast<float>(i) / static_cast<float>(heldFrames - 1)));
            rt.Step(kFrame);
        }
        // The release position is independent of the last move, so a gesture can end far from
        // where it was dragged without a move in between.
        rt.input.PointerUp(releaseAt);
        rt.Step(kFrame);
    }
};

// A button whose pivot is its bottom left corner and whose rest scale is not 1: the squash
// keeps its middle in place and comes back to that scale, not to 1.
struct ButtonSquash : SquashFixture {
    GameObject* go = nullptr;
    Button* button = nullptr;
    int clicks = 0;
    const glm::vec3 restScale{1.25f, 1.25f, 1.0f};
    glm::vec3 restPos{0.0f};

    ButtonSquash() {
        GameObject& canvas = CreateCanvas(*scene, "Canvas");
        go = &scene->CreateObject("button", &canvas.transform);
        auto* r = go->AddComponent<RectTransform>();
        // With the pivot in the corner, scaling alone would drag the middle towards that corner.
        // At rest the button is 400 * 1.25 = 500 wide with its middle 250 from the pivot; at 0.9
        // of that the middle would sit at 225, so the squash must also shift the position by 25 to
        // hold it still.
        r->anchorMin = r->anchorMax = r->pivot = {0, 0};
        r->sizeDelta = {400, 200};
        r->SetAnchoredPosition({100, 100});
        go->AddComponent<Image>();
        go->transform.SetLocalScale(restScale);
        button = go->AddComponent<Button>();
        button->AddListener([this] { ++clicks; });
        rt.Step(kFrame);
        // Taken before the first press. A test that moves the button to another parent has to take
        // it again, because the value is local to the parent.
        restPos = go->transform.localPosition();
    }
    glm::vec2 Lo() const {
        glm::vec2 lo, hi;
        go->GetComponent<RectTransform>()->WorldCorners(lo, hi);
        return lo;
    }
    // Computed from the current corners, so it follows the live scale and position. It gives the
    // same point at rest and squashed only if the squash keeps the middle in place, which is what
    // the tests compare.
    glm::vec2 Middle() const {
        glm::vec2 lo, hi;
        go->GetComponent<RectTransform>()->WorldCorners(lo, hi);
        return (lo + hi) * 0.5f;
    }
};

}  // namespace

TEST_F(ButtonSquash, ShrinksAboutItsMiddleWhileHeldAndSpringsBackExactly) {
    const glm::vec2 middle = Middle();
    rt.input.PointerDown(middle);
    Frames(10);
    const auto* squash = go->GetComponent<PressSquash>();
    ASSERT_NE(squash, nullptr) << "made on the first press";
    // The pressed scale is a factor on the rest scale, not a scale of its own.
    EXPECT_NEAR(go->transform.localScale().x, restScale.x * button->pressedScale, 1e-4) << "held: pressed in";
    EXPECT_NEAR(Middle().x, middle.x, 1e-2);
    EXPECT_NEAR(Middle().y, middle.y, 1e-2);

    rt.input.PointerUp(middle);
    // The two checks bracket the length of the spring: still moving 3 frames after the release,
    // finished by 13.
    Frames(3);
    EXPECT_TRUE(squash->moving()) << "springing back";
    Frames(10);
    EXPECT_FALSE(squash->moving());
    // Compared exactly, so the end of the spring has to put back the stored values. Stopping
    // merely close to them would let a button drift a little with each press.
    EXPECT_EQ(go->transform.localScale(), restScale);
    EXPECT_EQ(go->transform.localPosition(), restPos);
    EXPECT_EQ(clicks, 1);
}

struct GestureCase {
    const char* name;
    glm::vec2 pressAt;                 // in the button, as a fraction of its rest size
    std::optional<glm::vec2> dragTo;   // screen pixels away from the press
    glm::vec2 releaseOffset;           // from the press point
    int clicks;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GestureCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const GestureCase& c, std::ostream* os) { *os << c.name; }

// Adds the parameter to an existing fixture. TestWithParam would not do here, as it brings in a
// second Test base beside the one ButtonSquash already has.
class ButtonGestures : public ButtonSquash, public ::testing::WithParamInterface<GestureCase> {};

TEST_P(ButtonGestures, EndAtRestAndClickOnlyWhenReleasedOverTheButton) {
    const GestureCase& c = GetParam();
    glm::vec2 lo, hi;
    go->GetComponent<RectTransform>()->WorldCorners(lo, hi);
    // The corners are read before the press, so the fraction refers to the rest size. About a
    // fixed middle, a point at 0.98 of the width falls outside once the scale drops below 2 * 0.98
    // - 1 = 0.96 of rest, which is how the edge case leaves the squashed button.
    const glm::vec2 at = lo + (hi - lo) * c.pressAt;
    std::optional<glm::vec2> to;
    if (c.dragTo) to = at + *c.dragTo;
    Gesture(at, to, at + c.releaseOffset);
    Frames(20);
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(go->transform.localScale(), restScale);
    EXPECT_EQ(go->transform.localPosition(), restPos);
    // The component exists here because each case presses inside the button, and the first press
    // makes it.
    EXPECT_FALSE(go->GetComponent<PressSquash>()->moving());
}

// The last argument turns the case name into part of the test name, so names must be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Squash, ButtonGestures,
    ::testing::Values(GestureCase{"Tap", {0.5f, 0.5f}, std::nullopt, {0, 0}, 1},
                      // Inside the button at rest, outside it squashed: still a click.
                      GestureCase{"TapAtTheEdge", {0.98f, 0.97f}, std::nullopt, {0, 0}, 1},
                      GestureCase{"DraggedAwayAndReleasedOff", {0.5f, 0.5f}, glm::vec2{0, 400}, {0, 400}, 0},
                      // Dragged off (the squash lets go) and back: the button still takes it.
                      GestureCase{"DraggedAwayAndBack", {0.5f, 0.5f}, glm::vec2{0, 300}, {0, 0}, 1}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(ButtonSquash, DraggingOffLetsGoWhileStillHeld) {
    rt.input.PointerDown(Middle());
    Frames(6);
    ASSERT_TRUE(go->GetComponent<PressSquash>()->held());
    rt.input.PointerMove(Middle() + glm::vec2(0, 200));
    Frames(20);
    EXPECT_EQ(go->transform.localScale(), restScale) << "back while the finger is still down";
    rt.input.PointerUp(Middle() + glm::vec2(0, 200));
    Frames(2);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonSquash, AButtonHiddenMidPressIsAtRestWhenShownAgain) {
    rt.input.PointerDown(Middle());
    Frames(6);
    // No frame runs between hiding and the two checks, so the rest pose must be restored by the
    // hiding itself and not by a later update.
    go->SetActive(false);
    EXPECT_EQ(go->transform.localScale(), restScale);
    EXPECT_EQ(go->transform.localPosition(), restPos);
    rt.input.PointerUp(Middle());
    Frames(2);
    go->SetActive(true);
    Frames(2);
    EXPECT_EQ(go->transform.localScale(), restScale);
}

TEST_F(ButtonSquash, AListEntryDraggedToScrollSpringsBack) {
    // The button becomes an entry of a list taller than its view.
    GameObject& canvas = go->transform.parent()->gameObject();
    GameObject& view = scene->CreateObject("view", &canvas.transform);
    auto* vr = view.AddComponent<RectTransform>();
    vr->anchorMin = vr->anchorMax = vr->pivot = {0, 0};
    vr->sizeDelta = {1080, 1200};
    vr->SetAnchoredPosition({0, 0});
    view.AddComponent<Image>();
    GameObject& content = scene->CreateObject("content", &view.transform);
    auto* cr = content.AddComponent<RectTransform>();
    cr->anchorMin = cr->anchorMax = cr->pivot = {0, 0};
    cr->sizeDelta = {1080, 3000};
    cr->SetAnchoredPosition({0, 0});
    view.AddComponent<ScrollRect>()->content = Ref<RectTransform>(cr);
    go->transform.SetParent(&content.transform, false);
    rt.Step(kFrame);
    // Local to the content now. Scrolling moves the content, so this stays the right rest position
    // wherever the list ends up.
    restPos = go->transform.localPosition();

    Gesture(Middle(), Middle() + glm::vec2(0, 150), Middle() + glm::vec2(0, 150));
    Frames(20);
    EXPECT_EQ(clicks, 0) << "a scroll is not a click";
    EXPECT_EQ(go->transform.localScale(), restScale);
    EXPECT_EQ(go->transform.localPosition(), restPos);
}

TEST_F(ButtonSquash, PunchGoesOutAndBackWithNoPointer) {
    auto* squash = go->AddComponent<PressSquash>();
    // The punch is also a factor on the rest scale: its goal is 1.25 * 1.3 = 1.625, and the check
    // below asks for more than 1.25 * 1.15 = 1.4375. An absolute scale of 1.3 would fall short of
    // that.
    squash->Punch(glm::vec3(1.3f));
    Frames(4);
    EXPECT_GT(go->transform.localScale().x, restScale.x * 1.15f);
    Frames(20);
    EXPECT_EQ(go->transform.localScale(), restScale);
}

namespace {

// A scene object tapped through the camera: an invisible volume with a model under it, or a
// model carrying its own volume.
struct SceneSquash : SquashFixture {
    Camera* camera = nullptr;
    SceneSquash() {
        // Replaces the base fixture's screen size before the camera is made and before a point is
        // projected.
        rt.screen = {1080, 1920};
        GameObject& cam = scene->CreateObject("camera");
        cam.tag = "MainCamera";
        cam.transform.SetLocalPosition({0, 10, -10});
        cam.transform.LookAt(glm::vec3(0.0f));
        camera = cam.AddComponent<Camera>();
    }
    glm::vec2 ScreenOf(glm::vec3 world) const { return glm::vec2(camera->WorldToScreenPoint(world)); }
};

}  // namespace

TEST_F(SceneSquash, AVolumeSquashesItsModelAndKeepsItsOwnSize) {
    GameObject& car = scene->CreateObject("car");
    auto* box = car.AddComponent<BoxCollider>();
    box->SetSize({2, 2, 4});
    box->SetCenter({0, 1, 0});
    auto* taps = car.AddComponent<Taps>();
    GameObject& model = scene->CreateObject("model", &car.transform);
    auto* squash = car.AddComponent<PressSquash>();
    // The collider sits on the car and the squash acts on the child, so the volume that takes the
    // pointer keeps its bounds throughout the press.
    squash->target = Ref<GameObject>(model);
    squash->pressedScale = PressSquash::kModel;
    rt.Step(kFrame);
    const Aabb before = box->bounds();

    const glm::vec2 top = ScreenOf({0, 2, 0});
    rt.input.PointerDown(top);
    Frames(8);
    EXPECT_NEAR(model.transform.localScale().y, PressSquash::kModel.y, 1e-4);
    EXPECT_EQ(box->bounds().min, before.min);
    EXPECT_EQ(box->bounds().max, before.max);
    rt.input.PointerUp(top);
    Frames(20);
    EXPECT_EQ(taps->taps, 1);
    EXPECT_EQ(model.transform.localScale(), glm::vec3(1.0f));
}

TEST_F(SceneSquash, AModelCarryingItsVolumeStillTakesATapAtItsEdge) {
    GameObject& station = scene->CreateObject("station");
    station.transform.SetLocalPosition({1, 0, 0});
    auto* box = station.AddComponent<BoxCollider>();
    box->SetSize({4, 2, 4});
    box->SetCenter({0, 1, 0});
    auto* taps = station.AddComponent<Taps>();
    // No target is set, so the squash scales the station itself and its collider shrinks along
    // with it.
    auto* squash = station.AddComponent<PressSquash>();
    squash->pressedScale = PressSquash::kModel;
    squash->pivot = {0, 0, 0};
    rt.Step(kFrame);
    const glm::vec3 rest = station.transform.localPosition();

    // Near the far top edge: the ray to it passes over the squashed model.
    const glm::vec2 edge = ScreenOf({1, 1.98f, 1.95f});
    rt.input.PointerDown(edge);
    Frames(10);
    // Makes sure the case is a real one. The ray from the camera at (0, 10, -10) through the edge
    // point has dropped only to about y = 1.95 at z = 2, so it clears a volume whose top is below
    // 1.8.
    ASSERT_LT(box->bounds().max.y, 1.8f);
    rt.input.PointerUp(edge);
    Frames(20);
    EXPECT_EQ(taps->taps, 1) << "the release is judged against the model at rest";
    EXPECT_EQ(station.transform.localScale(), glm::vec3(1.0f));
    EXPECT_EQ(station.transform.localPosition(), rest);
}

TEST_F(SceneSquash, APressUnderTheInterfaceDoesNotSquashTheSceneBehindIt) {
    GameObject& car = scene->CreateObject("car");
    car.AddComponent<BoxCollider>()->SetSize({2, 2, 4});
    auto* squash = car.AddComponent<PressSquash>();
    GameObject& canvas = CreateCanvas(*scene, "Canvas");
    GameObject& cover = scene->CreateObject("cover", &canvas.transform);
    auto* r = cover.AddComponent<RectTransform>();
    // Anchors in opposite corners stretch the cover over the canvas, putting interface in front of
    // the car wherever it is pressed.
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    cover.AddComponent<Image>();
    rt.Step(kFrame);
    rt.input.PointerDown(ScreenOf({0, 1, 0}));
    Frames(4);
    EXPECT_FALSE(squash->moving());
    rt.input.PointerUp(ScreenOf({0, 1, 0}));
    Frames(2);
}
