#pragma once
#include <functional>
#include <glm/vec4.hpp>
#include <vector>

#include "engine/Component.h"

namespace engine {

// Clicked by a press and release over it while it and its groups are interactable.
class Button final : public Behaviour<Button> {
public:
    static constexpr uint8_t kKind = kButtonKind;
    Button() { kinds_ |= kKind; }
    bool interactable = true;
    std::vector<std::function<void()>> onClick;
    glm::vec4 normalColor{1.0f};
    glm::vec4 pressedColor{0.8f, 0.8f, 0.8f, 1.0f};
    glm::vec4 disabledColor{0.6f, 0.6f, 0.6f, 0.6f};
    // How far it shrinks under the finger (a PressSquash, added on its first press); 1: not.
    float pressedScale = 0.9f;

    void AddListener(std::function<void()> fn) { onClick.push_back(std::move(fn)); }
    bool IsInteractable() const;
    bool pressed() const { return pressed_; }
    // The colour tint the look of the button has now.
    glm::vec4 CurrentTint() const;
    void Click();

private:
    friend class UiSystem;
    bool pressed_ = false;
};

}  // namespace engine
