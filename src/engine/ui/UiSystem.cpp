#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/PressSquash.h"
#include "engine/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace engine {

void UiSystem::AddCanvas(Canvas* c) {
    if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
    layoutWidth_ = 0;  // lay the new canvas out
}

void UiSystem::RemoveCanvas(Canvas* c) { std::erase(canvases_, c); }

void UiSystem::RemoveGraphic(Graphic* g) {
    auto it = std::find(graphics_.begin(), graphics_.end(), g);
    if (it == graphics_.end()) return;
    *it = graphics_.back();
    graphics_.pop_back();
}

std::vector<Canvas*> UiSystem::SortedCanvases() const {
    std::vector<Canvas*> out = canvases_;
    std::stable_sort(out.begin(), out.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

namespace {

void CollectRects(GameObject& go, std::vector<RectTransform*>& out) {
    if (auto* r = go.GetComponent<RectTransform>()) out.push_back(r);
    for (Transform* c : go.transform.children()) CollectRects(c->gameObject(), out);
}

void CollectGraphics(GameObject& go, std::vector<Graphic*>& out) {
    if (!go.activeInHierarchy()) return;
    for (const auto& c : go.components()) {
        if (c->isGraphic()) out.push_back(static_cast<Graphic*>(c.get()));
    }
    for (Transform* c : go.transform.children()) CollectGraphics(c->gameObject(), out);
}

}  // namespace

void UiSystem::Layout(const Screen& screen) {
    if (screen.width == layoutWidth_ && screen.height == layoutHeight_) return;
    layoutWidth_ = screen.width;
    layoutHeight_ = screen.height;
    PressSquash::AtRest still;  // lay out what a squash would move back to
    for (Canvas* canvas : canvases_) {
        GameObject& root = canvas->gameObject();
        auto* rootRect = root.GetComponent<RectTransform>();
        if (!rootRect) rootRect = root.AddComponent<RectTransform>();
        // Keep every element's anchored position while the canvas changes size.
        std::vector<RectTransform*> rects;
        CollectRects(root, rects);
        std::vector<glm::vec2> anchored;
        for (RectTransform* r : rects) anchored.push_back(r->anchoredPosition());

        glm::vec2 ref = canvas->referenceResolution;
        float logW = std::log2(screen.width / ref.x);
        float logH = std::log2(screen.height / ref.y);
        float s = canvas->shrinkToFit ? std::exp2(std::min(logW, logH))
                                      : std::exp2(logW + (logH - logW) * canvas->matchWidthOrHeight);
        canvas->scaleFactor = s;
        rootRect->isRoot = true;
        rootRect->pivot = glm::vec2(0.5f);
        rootRect->rootSize = glm::vec2(screen.width / s, screen.height / s);
        root.transform.SetLocalPosition(glm::vec3(screen.width * 0.5f, screen.height * 0.5f, 0.0f));
        root.transform.SetLocalScale(glm::vec3(s, s, 1.0f));

        for (size_t i = 0; i < rects.size(); ++i) {
            if (!rects[i]->isRoot) rects[i]->SetAnchoredPosition(anchored[i]);
        }
    }
}

namespace {

// A list's entries are drawn only inside its view; scrolled out of it, they take no taps
// either (they would catch taps meant for what is drawn there, such as a close button).
bool InsideScrollViews(const GameObject& go, glm::vec2 p) {
    for (const Transform* t = go.transform.parent(); t; t = t->parent()) {
        const GameObject& up = t->gameObject();
        if (!up.GetComponent<ScrollRect>()) continue;
        const auto* view = up.GetComponent<RectTransform>();
        if (view && !view->Contains(p)) return false;
    }
    return true;
}

bool TakesHit(const Graphic& g, glm::vec2 p) {
    if (!g.raycastTarget || !g.isActiveAndEnabled()) return false;
    auto* rect = g.gameObject().GetComponent<RectTransform>();
    return rect && rect->Contains(p) && GroupsBlockRaycasts(g.gameObject()) && InsideScrollViews(g.gameObject(), p);
}

bool OnLiveCanvas(const Graphic& g) {
    auto* canvas = g.gameObject().GetComponentInParent<Canvas>();
    return canvas && canvas->isActiveAndEnabled();
}

}  // namespace

std::vector<GameObject*> UiSystem::RaycastAll(glm::vec2 p) const {
    PressSquash::AtRest still;
    std::vector<GameObject*> hits;
    for (Canvas* canvas : SortedCanvases()) {
        if (!canvas->isActiveAndEnabled()) continue;
        std::vector<Graphic*> graphics;
        CollectGraphics(canvas->gameObject(), graphics);
        for (Graphic* g : graphics) {
            if (TakesHit(*g, p)) hits.push_back(&g->gameObject());
        }
    }
    std::reverse(hits.begin(), hits.end());  // drawn last is on top
    return hits;
}

namespace {

// The hit drawn last under `go`, which is shown: the walk of CollectGraphics backwards
// (children last to first, then the object's own graphics last to first). Under a shown
// object a child is shown when its own flag is set.
GameObject* TopHitUnder(GameObject& go, glm::vec2 p) {
    const auto& children = go.transform.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        GameObject& child = (*it)->gameObject();
        if (!child.activeSelf() || child.isTemplate() || !child.scene()) continue;
        if (GameObject* hit = TopHitUnder(child, p)) return hit;
    }
    const auto& components = go.components();
    for (auto it = components.rbegin(); it != components.rend(); ++it) {
        if ((*it)->isGraphic() && TakesHit(*static_cast<const Graphic*>(it->get()), p)) return &go;
    }
    return nullptr;
}

}  // namespace

GameObject* UiSystem::RaycastTop(glm::vec2 p) const {
    PressSquash::AtRest still;
    const std::vector<Canvas*> sorted = SortedCanvases();
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        Canvas* canvas = *it;
        if (!canvas->isActiveAndEnabled() || !canvas->gameObject().activeInHierarchy()) continue;
        if (GameObject* hit = TopHitUnder(canvas->gameObject(), p)) return hit;
    }
    return nullptr;
}

// Asked every frame, so it walks the live graphics without building the hit list.
bool UiSystem::IsPointerOver(glm::vec2 p) const {
    PressSquash::AtRest still;
    return std::any_of(graphics_.begin(), graphics_.end(),
                       [&](const Graphic* g) { return TakesHit(*g, p) && OnLiveCanvas(*g); });
}

namespace {

// The squash of a pressed button, made on its first press; none when it keeps its size.
PressSquash* SquashOf(Button& b) {
    if (b.pressedScale >= 1.0f) return nullptr;
    GameObject& go = b.gameObject();
    auto* s = go.GetComponent<PressSquash>();
    if (!s) s = go.AddComponent<PressSquash>();
    s->pressedScale = glm::vec3(b.pressedScale, b.pressedScale, 1.0f);
    // About the middle of the button, wherever its pivot is.
    if (auto* rect = go.GetComponent<RectTransform>()) s->pivot = glm::vec3((glm::vec2(0.5f) - rect->pivot) * rect->size(), 0.0f);
    return s;
}

void LetGo(Button& b) {
    if (auto* s = b.gameObject().GetComponent<PressSquash>()) s->Release();
}

}  // namespace

void UiSystem::ProcessPointer(const Input& input) {
    glm::vec2 pos = input.mousePosition;
    if (input.GetMouseButtonDown()) {
        pressAt_ = lastPointer_ = pos;
        dragged_ = false;
        pressed_.reset();
        dragging_.reset();
        if (GameObject* top = RaycastTop(pos)) {
            Button* b = top->GetComponentInParent<Button>();
            if (b && b->isActiveAndEnabled() && b->IsInteractable()) {
                pressed_ = Ref<Button>(b);
                b->pressed_ = true;
                if (PressSquash* squash = SquashOf(*b)) squash->Press();
            }
            ScrollRect* s = top->GetComponentInParent<ScrollRect>();
            if (s && s->isActiveAndEnabled()) dragging_ = Ref<ScrollRect>(s);
        }
    } else if (input.GetMouseButton()) {
        if (ScrollRect* s = dragging_.get()) {
            if (glm::length(pos - pressAt_) > dragThreshold) dragged_ = true;
            if (dragged_) {
                float scale = 1.0f;
                if (auto* canvas = s->gameObject().GetComponentInParent<Canvas>()) scale = canvas->scaleFactor;
                s->ScrollBy((pos.y - lastPointer_.y) / scale);
                if (Button* b = pressed_.get()) {
                    b->pressed_ = false;
                    LetGo(*b);
                }
                pressed_.reset();  // a drag is not a click
            }
        }
        lastPointer_ = pos;
    }
    if (input.GetMouseButtonUp()) {
        if (Button* b = pressed_.get()) {
            GameObject* top = RaycastTop(pos);  // where it was pressed, not where it has shrunk to
            b->pressed_ = false;
            LetGo(*b);
            Button* over = top ? top->GetComponentInParent<Button>() : nullptr;
            if (over == b && b->isActiveAndEnabled() && b->IsInteractable()) b->Click();
        }
        pressed_.reset();
        dragging_.reset();
    }
}

}  // namespace engine
