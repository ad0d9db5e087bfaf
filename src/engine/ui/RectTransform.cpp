/*
 * Converts between anchored positions, which are relative to the parent's rectangle, and the local
 * positions kept in the Transform, and derives sizes and screen corners from them. Nothing is
 * cached here: size() climbs the parents as far as a root on each call, and ReferencePoint() is
 * worked out anew for both reading and writing a position. A change of anchors, pivot or parent
 * size therefore alters what anchoredPosition() returns until it is set again.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

namespace engine {

RectTransform& Graphic::rectTransform() const { return *gameObject().GetComponent<RectTransform>(); }
void Graphic::OnEnable() { Runtime::Current().ui().AddGraphic(this); }
void Graphic::OnDisable() { Runtime::Current().ui().RemoveGraphic(this); }

RectTransform* RectTransform::parentRect() const {
    Transform* p = gameObject().transform.parent();
    return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
}

glm::vec2 RectTransform::size() const {
    if (isRoot) return rootSize;
    RectTransform* p = parentRect();
    glm::vec2 ps = p ? p->size() : glm::vec2(0.0f);
    // Equal anchors make the first term zero, so sizeDelta is the whole size. Anchors 0 to 1 under
    // a parent 400 wide with sizeDelta -20 give 380.
    return (anchorMax - anchorMin) * ps + sizeDelta;
}

glm::vec2 RectTransform::ReferencePoint() const {
    RectTransform* p = parentRect();
    if (!p || isRoot) return glm::vec2(0.0f);
    glm::vec2 ps = p->size();
    glm::vec2 parentMin = -p->pivot * ps;
    glm::vec2 anchorMinPt = parentMin + anchorMin * ps;
    glm::vec2 anchorMaxPt = parentMin + anchorMax * ps;
    // With a parent 200 wide and pivoted at its middle, anchors 0 to 1 span -100 to 100, and an
    // own pivot of 0.25 puts the reference at -50.
    return anchorMinPt + (anchorMaxPt - anchorMinPt) * pivot;
}

glm::vec2 RectTransform::anchoredPosition() const {
    glm::vec3 lp = gameObject().transform.localPosition();
    return glm::vec2(lp.x, lp.y) - ReferencePoint();
}

void RectTransform::SetAnchoredPosition(glm::vec2 p) {
    glm::vec2 at = ReferencePoint() + p;
    auto& t = gameObject().transform;
    t.SetLocalPosition({at.x, at.y, t.localPosition().z});
}

void RectTransform::WorldCorners(glm::vec2& min, glm::vec2& max) const {
    glm::vec2 s = size();
    glm::vec2 lo = -pivot * s;
    glm::vec2 hi = lo + s;
    const auto& t = gameObject().transform;
    glm::vec3 a = t.TransformPoint(glm::vec3(lo, 0.0f));
    glm::vec3 b = t.TransformPoint(glm::vec3(hi, 0.0f));
    // A negative scale swaps the two transformed corners, so they are sorted again for each axis.
    min = glm::vec2(std::min(a.x, b.x), std::min(a.y, b.y));
    max = glm::vec2(std::max(a.x, b.x), std::max(a.y, b.y));
}

bool RectTransform::Contains(glm::vec2 q) const {
    glm::vec2 lo, hi;
    WorldCorners(lo, hi);
    return q.x >= lo.x && q.x <= hi.x && q.y >= lo.y && q.y <= hi.y;
}

}  // namespace engine
