/*
 * Scrolls by moving the content's anchored position along y, from 0 at the top to Overflow() at
 * the bottom. The normalized position is derived from that offset on each call and not stored.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>

#include "engine/GameObject.h"

namespace engine {

float ScrollRect::Overflow() const {
    RectTransform* c = content.get();
    auto* view = gameObject().GetComponent<RectTransform>();
    if (!c || !view) return 0.0f;
    // Content shorter than the view gives 0, which holds ScrollBy() at the top.
    return std::max(0.0f, c->size().y - view->size().y);
}

float ScrollRect::verticalNormalizedPosition() const {
    float over = Overflow();
    if (over <= 0.0f || !content) return 1.0f;
    return 1.0f - std::clamp(content->anchoredPosition().y / over, 0.0f, 1.0f);
}

void ScrollRect::SetVerticalNormalizedPosition(float v) {
    if (!content) return;
    glm::vec2 p = content->anchoredPosition();
    // With an overflow of 300, v = 0.25 puts the content at y = 225.
    p.y = (1.0f - std::clamp(v, 0.0f, 1.0f)) * Overflow();
    content->SetAnchoredPosition(p);
}

void ScrollRect::ScrollBy(float canvasUnits) {
    if (!content || !vertical) return;
    glm::vec2 p = content->anchoredPosition();
    p.y = std::clamp(p.y + canvasUnits, 0.0f, Overflow());
    content->SetAnchoredPosition(p);
}

}  // namespace engine
