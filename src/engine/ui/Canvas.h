#pragma once
#include <glm/vec2.hpp>
#include <string>

#include "engine/Component.h"

namespace engine {

// The root of a screen-space interface, scaled from its reference resolution to the
// screen and keeping its anchors. Canvases draw and take hits by sortingOrder.
class Canvas final : public Behaviour<Canvas> {
public:
    static constexpr uint8_t kKind = kCanvasKind;
    Canvas() { kinds_ |= kKind; }
    glm::vec2 referenceResolution{1080.0f, 1920.0f};
    float matchWidthOrHeight = 0.5f;
    // Scale so the whole reference rectangle fits the screen (the smaller of the two
    // ratios) instead of matching: nothing anchored to an edge runs off a tall or a wide
    // screen. Game canvases use this; at the reference aspect both give the same scale.
    bool shrinkToFit = false;
    int sortingOrder = 0;
    float scaleFactor = 1.0f;  // set by the layout

    void Awake() override;
    void OnDestroy() override;
};

class Scene;
class GameObject;
// A canvas root object with its root rectangle, ready for children to anchor to; it
// shrinks to fit the screen.
GameObject& CreateCanvas(Scene& scene, std::string name, int sortingOrder = 0);

}  // namespace engine
