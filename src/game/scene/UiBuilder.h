#pragma once
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace game::ui {

// Where an element sits in its parent: anchors, pivot, offset and size, in canvas units.
struct Place {
    glm::vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f};
    glm::vec2 position{0.0f};
    glm::vec2 size{100.0f};

    static Place At(glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
        return Place{anchor, anchor, anchor, position, size};
    }
    static Place Stretch() { return Place{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}; }
};

// An empty element.
engine::GameObject& Element(engine::GameObject& parent, std::string name, const Place& place);
engine::Image& AddImage(engine::GameObject& parent, std::string name, const Place& place, glm::vec4 color,
                        std::string sprite = "");
engine::Text& AddText(engine::GameObject& parent, std::string name, const Place& place, std::string text,
                      float fontSize, glm::vec4 color,
                      engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter);

}  // namespace game::ui
