/*
 * Places the shown children one below another, moving y down from the top edge, then takes the
 * object's own height from where y ended.
 */
#include "engine/ui/VerticalLayout.h"

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void VerticalLayout::Arrange() {
    auto* own = gameObject().GetComponent<RectTransform>();
    if (!own) return;
    float y = -paddingTop;
    for (Transform* child : transform().children()) {
        GameObject& go = child->gameObject();
        auto* rect = go.GetComponent<RectTransform>();
        if (!rect || !go.activeSelf()) continue;
        // Children hang from the top edge, centred across.
        rect->anchorMin = rect->anchorMax = {0.5f, 1.0f};
        // Anchors and pivot go first, because SetAnchoredPosition() computes its reference point
        // from them.
        rect->pivot = {0.5f, 1.0f};
        rect->SetAnchoredPosition({0.0f, y});
        y -= rect->sizeDelta.y + spacing;
    }
    // The loop adds spacing after the last child too, so one is taken back: two children 100 high
    // with the default 20s end at y = -260 and give a height of 260.
    float height = -y - spacing + paddingBottom;
    if (own->sizeDelta.y != height) own->sizeDelta.y = height;
}

}  // namespace engine
