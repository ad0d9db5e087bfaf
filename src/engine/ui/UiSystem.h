#pragma once
#include <glm/vec2.hpp>
#include <vector>

#include "engine/Ref.h"

namespace engine {

class Canvas;
class Graphic;
class Button;
class Input;
class GameObject;
class ScrollRect;
struct Screen;

// Lays canvases out on the screen, answers which elements lie under a point and turns
// presses into button clicks and scroll drags.
class UiSystem {
public:
    void AddCanvas(Canvas* c);
    void RemoveCanvas(Canvas* c);
    void AddGraphic(Graphic* g) { graphics_.push_back(g); }
    void RemoveGraphic(Graphic* g);
    const std::vector<Canvas*>& canvases() const { return canvases_; }
    // Canvases in drawing order.
    std::vector<Canvas*> SortedCanvases() const;

    void Layout(const Screen& screen);
    // Every element taking hits under the point, topmost first.
    std::vector<GameObject*> RaycastAll(glm::vec2 screenPoint) const;
    // RaycastAll's first element, or none: walks from the top down and stops at the first hit.
    GameObject* RaycastTop(glm::vec2 screenPoint) const;
    bool IsPointerOver(glm::vec2 screenPoint) const;
    void ProcessPointer(const Input& input);

    // Drags shorter than this (pixels) still click.
    float dragThreshold = 10.0f;

private:
    std::vector<Canvas*> canvases_;
    std::vector<Graphic*> graphics_;  // live ones, for the cheap pointer-over test
    Ref<Button> pressed_;
    Ref<ScrollRect> dragging_;
    glm::vec2 pressAt_{0.0f}, lastPointer_{0.0f};
    bool dragged_ = false;
    int layoutWidth_ = 0, layoutHeight_ = 0;
};

}  // namespace engine
