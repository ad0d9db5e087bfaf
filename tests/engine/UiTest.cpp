#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiSystem.h"

using namespace engine;

namespace {

struct UiFixture : ::testing::Test {
    Runtime rt;
    GameObject* panel = nullptr;
    Button* button = nullptr;
    int clicks = 0;

    void SetUp() override {
        rt.screen = {540, 960};
        rt.RegisterScene(0, "s", [this](Scene& s) {
            GameObject& canvas = CreateCanvas(s, "Canvas");
            panel = &s.CreateObject("panel", &canvas.transform);
            auto* r = panel->AddComponent<RectTransform>();
            r->anchorMin = r->anchorMax = {1, 1};  // top right corner
            r->pivot = {1, 1};
            r->sizeDelta = {400, 200};
            r->SetAnchoredPosition({-20, -20});
            panel->AddComponent<Image>();
            button = panel->AddComponent<Button>();
            button->AddListener([this] { ++clicks; });
        });
        rt.LoadScene(0);
        rt.Step(0.016f);
    }
    void Tap(glm::vec2 p) {
        rt.input.PointerDown(p);
        rt.Step(0.016f);
        rt.input.PointerUp(p);
        rt.Step(0.016f);
    }
};

}  // namespace

TEST_F(UiFixture, AnchoredElementsScaleWithTheScreenAndKeepTheirCorner) {
    // Reference 1080x1920 on a 540x960 screen: half size, 10 px from the corner.
    glm::vec2 lo, hi;
    panel->GetComponent<RectTransform>()->WorldCorners(lo, hi);
    EXPECT_NEAR(hi.x, 540 - 10, 1e-3);
    EXPECT_NEAR(hi.y, 960 - 10, 1e-3);
    EXPECT_NEAR(hi.x - lo.x, 200, 1e-3);
    EXPECT_EQ(panel->GetComponent<RectTransform>()->anchoredPosition(), glm::vec2(-20, -20));

    rt.screen = {1080, 1920};
    rt.Step(0.016f);
    panel->GetComponent<RectTransform>()->WorldCorners(lo, hi);
    EXPECT_NEAR(hi.x, 1080 - 20, 1e-3);
    EXPECT_NEAR(hi.y, 1920 - 20, 1e-3);
}

TEST_F(UiFixture, HitTestAndClicksObeyInteractableAndGroups) {
    glm::vec2 inside{500, 900}, outside{100, 100};
    EXPECT_TRUE(rt.ui().IsPointerOver(inside));
    EXPECT_FALSE(rt.ui().IsPointerOver(outside));

    Tap(inside);
    EXPECT_EQ(clicks, 1);
    rt.input.PointerDown(inside);  // pressed here, released elsewhere: no click
    rt.Step(0.016f);
    rt.input.PointerUp(outside);
    rt.Step(0.016f);
    Tap(outside);
    EXPECT_EQ(clicks, 1);

    button->interactable = false;
    Tap(inside);
    EXPECT_EQ(clicks, 1);
    button->interactable = true;

    auto* group = panel->AddComponent<CanvasGroup>();
    group->interactable = false;
    Tap(inside);
    EXPECT_EQ(clicks, 1);
    group->blocksRaycasts = false;
    EXPECT_FALSE(rt.ui().IsPointerOver(inside));
}

// An entry of a list scrolled out of the list's view is not drawn there, and a tap there
// must reach what is drawn instead, not the hidden entry.
TEST_F(UiFixture, AListEntryOutsideItsViewTakesNoTaps) {
    GameObject& canvas = panel->transform.parent()->gameObject();
    GameObject& view = rt.activeScene()->CreateObject("view", &canvas.transform);
    auto* vr = view.AddComponent<RectTransform>();
    vr->anchorMin = vr->anchorMax = {0, 0};
    vr->pivot = {0, 0};
    vr->sizeDelta = {400, 400};
    vr->SetAnchoredPosition({0, 0});
    view.AddComponent<ScrollRect>();
    GameObject& entry = rt.activeScene()->CreateObject("entry", &view.transform);
    auto* er = entry.AddComponent<RectTransform>();
    er->anchorMin = er->anchorMax = {0, 0};
    er->pivot = {0, 0};
    er->sizeDelta = {400, 600};  // reaches past the top of its view
    er->SetAnchoredPosition({0, 0});
    entry.AddComponent<Image>();
    rt.Step(0.016f);

    // View: 0..200 screen px up from the bottom (half scale); the entry reaches 300.
    const glm::vec2 inView{100, 100}, pastView{100, 250};
    const auto first = [&](glm::vec2 p) {
        auto hits = rt.ui().RaycastAll(p);
        return hits.empty() ? std::string() : hits.front()->name;
    };
    EXPECT_EQ(first(inView), "entry");
    EXPECT_EQ(first(pastView), "") << "scrolled out of view";
    EXPECT_FALSE(rt.ui().IsPointerOver(pastView));
}
