#pragma once
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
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

// Colours of the interface, chosen for at least 4.5:1 contrast of text on what is behind it.
namespace colors {
constexpr glm::vec4 panel{0.09f, 0.12f, 0.19f, 0.97f};
constexpr glm::vec4 panelInset{0.16f, 0.2f, 0.3f, 1.0f};
constexpr glm::vec4 text{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 textDim{0.78f, 0.82f, 0.9f, 1.0f};
constexpr glm::vec4 accent{1.0f, 0.84f, 0.3f, 1.0f};
constexpr glm::vec4 onButton{0.06f, 0.08f, 0.1f, 1.0f};  // dark text on green and gray buttons
constexpr glm::vec4 scrim{0.0f, 0.0f, 0.0f, 0.55f};
constexpr glm::vec4 coin{1.0f, 0.78f, 0.15f, 1.0f};     // coin pictures
constexpr glm::vec4 diamond{0.35f, 0.85f, 1.0f, 1.0f};  // diamond pictures
}  // namespace colors

// A progress bar: a rounded track and its fill, which grows from the left from empty.
// Neither takes taps.
struct BarParts {
    engine::Image* track;
    engine::Image* fill;
};
BarParts AddBar(engine::GameObject& parent, std::string name, const Place& place, glm::vec4 trackColor, glm::vec4 fillColor,
                float cornerRadius);

// The smallest side of anything a finger taps, in canvas units (48 dp on a phone).
constexpr float kMinTouch = 132.0f;

struct ButtonParts {
    engine::Button* button;
    engine::Image* image;
    engine::Text* label;  // null when the button has no label
};

// An image that is a button; the label, if any, fills it. A disabled button keeps its
// colours: its picture (gray and flat) already tells that it cannot be pressed.
ButtonParts AddButton(engine::GameObject& parent, std::string name, const Place& place, std::string sprite,
                      std::string label, float fontSize, std::function<void()> onClick,
                      glm::vec4 labelColor = colors::onButton);

}  // namespace game::ui
