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

// The interface finds groups, lists and buttons by a bit their constructors set: a copy must
// keep it, and a component of another class next to them must not be taken for one.
TEST_F(UiFixture, ACopiedPanelKeepsItsGroupListAndButton) {
    panel->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    panel->AddComponent<ScrollRect>();
    GameObject& copy = rt.Instantiate(*panel, panel->transform.parent());
    rt.Step(0.016f);
    for (GameObject* go : {panel, &copy}) {
        auto* group = go->GetComponent<CanvasGroup>();
        auto* found = go->GetComponent<Button>();
        auto* list = go->GetComponent<ScrollRect>();
        ASSERT_TRUE(group && found && list);
        EXPECT_EQ(dynamic_cast<Component*>(group), go->components()[3].get());
        EXPECT_EQ(dynamic_cast<Component*>(found), go->components()[2].get());
        EXPECT_EQ(dynamic_cast<Component*>(list), go->components()[4].get());
        EXPECT_EQ(dynamic_cast<Component*>(go->GetComponent<Image>()), go->components()[1].get());
        EXPECT_FALSE(go->GetComponent<Image>()->hasKind(CanvasGroup::kKind | ScrollRect::kKind | Button::kKind));
        EXPECT_EQ(go->GetComponent<Text>(), nullptr);
    }
    // Neither the panel nor its copy over it takes the tap while its group lets it through.
    glm::vec2 inside{500, 900};
    EXPECT_FALSE(rt.ui().IsPointerOver(inside));
    copy.GetComponent<CanvasGroup>()->blocksRaycasts = true;
    EXPECT_TRUE(rt.ui().IsPointerOver(inside));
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

// The top hit alone must be the first of the full hit list at every point: overlapping
// panels on canvases of several orders (one nested in another), some hidden, some that
// take no hits, some inside a group that blocks none.
TEST(UiHitTest, TheTopHitIsTheFirstOfAllHitsEverywhere) {
    Runtime rt;
    rt.screen = {540, 960};
    rt.RegisterScene(0, "s", [](Scene& s) {
        GameObject& low = CreateCanvas(s, "Low", 0);
        GameObject& high = CreateCanvas(s, "High", 5);
        GameObject& same = CreateCanvas(s, "Same", 0);  // same order as Low: drawn after it
        GameObject& nested = CreateCanvas(s, "Nested", 2);
        nested.transform.SetParent(&low.transform, false);
        GameObject* parents[] = {&low, &high, &same, &nested};
        std::vector<GameObject*> made;
        for (int i = 0; i < 24; ++i) {
            // Some panels sit inside earlier ones.
            GameObject& parent = i >= 8 && i % 3 == 0 ? *made[static_cast<size_t>(i - 5)] : *parents[i % 4];
            GameObject& go = s.CreateObject("p" + std::to_string(i), &parent.transform);
            made.push_back(&go);
            auto* r = go.AddComponent<RectTransform>();
            r->anchorMin = r->anchorMax = {0, 0};
            r->pivot = {0, 0};
            r->sizeDelta = {300.0f + 37.0f * static_cast<float>(i % 5), 500.0f + 61.0f * static_cast<float>(i % 4)};
            r->SetAnchoredPosition({71.0f * static_cast<float>(i % 7), 113.0f * static_cast<float>(i % 9)});
            auto* img = go.AddComponent<Image>();
            if (i % 5 == 4) img->raycastTarget = false;
            if (i % 7 == 6) go.SetActive(false);
            if (i % 11 == 10) go.AddComponent<CanvasGroup>()->blocksRaycasts = false;
            if (i % 4 == 1) {
                GameObject& child = s.CreateObject("c" + std::to_string(i), &go.transform);
                auto* cr = child.AddComponent<RectTransform>();
                cr->sizeDelta = {150, 150};
                child.AddComponent<Image>();
            }
        }
    });
    rt.LoadScene(0);
    rt.Step(0.016f);
    int hits = 0, misses = 0;
    for (float x = 2; x < 540; x += 23) {
        for (float y = 2; y < 960; y += 29) {
            const auto all = rt.ui().RaycastAll({x, y});
            GameObject* top = rt.ui().RaycastTop({x, y});
            ASSERT_EQ(top, all.empty() ? nullptr : all.front()) << x << "," << y;
            (top ? hits : misses) += 1;
        }
    }
    EXPECT_GT(hits, 100);
    EXPECT_GT(misses, 10);
}
