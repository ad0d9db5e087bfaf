#pragma once
#include <glm/vec2.hpp>

#include "engine/Component.h"

namespace engine {

// The layout of an interface element inside its parent's rectangle. The object's
// Transform holds the pivot's position relative to the parent's pivot, in canvas units;
// anchors and the anchored position are read and written through it.
class RectTransform : public Behaviour<RectTransform> {
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 sizeDelta{100.0f, 100.0f};

    glm::vec2 anchoredPosition() const;
    void SetAnchoredPosition(glm::vec2 p);
    // Own size in canvas units (stretch anchors follow the parent).
    glm::vec2 size() const;
    // Lower-left and upper-right corners in world (screen) space, ignoring rotation.
    void WorldCorners(glm::vec2& min, glm::vec2& max) const;
    bool Contains(glm::vec2 screenPoint) const;

    // Set for a canvas root by the UI system: its size in canvas units.
    bool isRoot = false;
    glm::vec2 rootSize{1080.0f, 1920.0f};

private:
    friend class UiSystem;
    RectTransform* parentRect() const;
    glm::vec2 ReferencePoint() const;  // where anchoredPosition (0,0) puts the pivot
};

}  // namespace engine
