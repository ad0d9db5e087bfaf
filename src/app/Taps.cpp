/*
 * Finds a screen point where a press would really land on an interface element or scene object,
 * and feeds taps and drags to the input one pointer event at a time. UiPoint and ScenePoint return
 * nothing if the target is inactive, off screen or covered. TapOrPan and TapUiElement pass their
 * gesture to the Tapper and send its press at once; later BeforeFrame calls, one a frame, must
 * finish it.
 */
#include "app/Taps.h"

#include <glm/geometric.hpp>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace app {

namespace {

// The hit test may return a label or icon inside a button, so the walk goes up through the
// parents. No hit gives false.
bool IsWithin(const engine::GameObject* hit, const engine::GameObject& element) {
    for (const engine::Transform* t = hit ? &hit->transform : nullptr; t; t = t->parent()) {
        if (&t->gameObject() == &element) return true;
    }
    return false;
}

bool OnScreen(const engine::Runtime& rt, glm::vec2 p) {
    return p.x >= 1 && p.y >= 1 && p.x < static_cast<float>(rt.screen.width) - 1 &&
           p.y < static_cast<float>(rt.screen.height) - 1;
}

}  // namespace

glm::vec2 ScreenOf(const glm::vec3& world) {
    engine::Camera* cam = engine::Camera::main();
    // Without a camera the point lies far outside the screen, so OnScreen rejects it.
    if (!cam) return glm::vec2(-1e5f);
    glm::vec3 s = cam->WorldToScreenPoint(world);
    return {s.x, s.y};
}

std::optional<glm::vec2> UiPoint(engine::Runtime& rt, const engine::GameObject& element) {
    auto* rect = element.GetComponent<engine::RectTransform>();
    if (!rect || !element.activeInHierarchy()) return std::nullopt;
    glm::vec2 lo, hi;
    rect->WorldCorners(lo, hi);
    glm::vec2 p = (lo + hi) * 0.5f;
    if (!OnScreen(rt, p)) return std::nullopt;
    if (!IsWithin(rt.ui().RaycastTop(p), element)) return std::nullopt;
    return p;
}

std::optional<glm::vec2> ScenePoint(engine::Runtime& rt, const engine::Collider& target) {
    if (!target.isActiveAndEnabled()) return std::nullopt;
    const engine::GameObject& go = target.gameObject();
    // Colliders other than boxes are probed as if they were one unit wide.
    glm::vec3 half(0.5f);
    if (auto* box = dynamic_cast<const engine::BoxCollider*>(&target)) half = box->size() * 0.5f;
    // The top face first, its centre then towards its corners.
    const glm::vec2 offsets[] = {{0, 0}, {-0.4f, 0}, {0.4f, 0}, {0, -0.4f}, {0, 0.4f}, {-0.4f, -0.4f}, {0.4f, 0.4f}};
    for (glm::vec2 o : offsets) {
        // Offsets are fractions of the full size: on a box 2 wide, -0.4 gives -0.8, short of the
        // edge at -1.
        glm::vec3 local = target.center() + glm::vec3(o.x * 2 * half.x, half.y, o.y * 2 * half.z);
        glm::vec2 p = ScreenOf(go.transform.TransformPoint(local));
        if (!OnScreen(rt, p) || rt.ui().IsPointerOver(p)) continue;
        if (rt.physics().PickFromScreen(p) == &go) return p;
    }
    return std::nullopt;
}

bool TapOrPan(engine::Runtime& rt, Tapper& tapper, const engine::Collider& target, const glm::vec3& world) {
    if (std::optional<glm::vec2> p = ScenePoint(rt, target)) {
        tapper.Tap(*p);
        tapper.BeforeFrame(rt);
        return true;
    }
    glm::vec2 screen(static_cast<float>(rt.screen.width), static_cast<float>(rt.screen.height));
    glm::vec2 want = screen * glm::vec2(0.5f, 0.62f);
    glm::vec2 from = screen * glm::vec2(0.5f, 0.55f);
    // Each axis moves at most 30% of the screen, so the drag ends on screen, between 25% and 85%
    // of the height. A distant target needs several calls.
    glm::vec2 delta = glm::clamp(want - ScreenOf(world), -screen * 0.3f, screen * 0.3f);
    tapper.Drag(from, from + delta);
    tapper.BeforeFrame(rt);
    return false;
}

bool TapUiElement(engine::Runtime& rt, Tapper& tapper, const engine::GameObject* element) {
    std::optional<glm::vec2> p = element ? UiPoint(rt, *element) : std::nullopt;
    if (!p) return false;
    tapper.Tap(*p);
    tapper.BeforeFrame(rt);
    return true;
}

engine::GameObject* FindShown(const engine::GameObject& root, std::string_view name, int depth) {
    if (depth <= 0) return nullptr;
    for (engine::Transform* t : root.transform.children()) {
        engine::GameObject& go = t->gameObject();
        // A hidden object is skipped together with everything below it.
        if (!go.activeSelf()) continue;
        if (go.name == name) return &go;
        if (engine::GameObject* deeper = FindShown(go, name, depth - 1)) return deeper;
    }
    return nullptr;
}

void Tapper::Drag(glm::vec2 from, glm::vec2 to, int frames) {
    at_ = from;
    to_ = to;
    // At least two, because BeforeFrame divides by dragFrames_ - 1.
    dragFrames_ = std::max(frames, 2);
    step_ = 1;
    dragging_ = true;
}

void Tapper::BeforeFrame(engine::Runtime& rt) {
    if (step_ == 0) return;
    engine::Input& in = rt.input;
    if (!dragging_) {
        if (step_ == 1) {
            in.PointerDown(at_);
            step_ = 2;
        } else {
            in.PointerUp(at_);
            step_ = 0;
        }
        return;
    }
    if (step_ == 1) {
        in.PointerDown(at_);
    } else if (step_ <= dragFrames_) {
        // With 8 frames, step 2 moves 1/7 of the way and step 8 arrives; the ninth call releases.
        float f = static_cast<float>(step_ - 1) / static_cast<float>(dragFrames_ - 1);
        in.PointerMove(at_ + (to_ - at_) * f);
    } else {
        in.PointerUp(to_);
        step_ = 0;
        dragging_ = false;
        return;
    }
    ++step_;
}

}  // namespace app
