/*
 * Derives a button's tint from its own state and its groups, and runs its click handlers.
 */
#include "engine/ui/Button.h"

#include "engine/GameObject.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

bool Button::IsInteractable() const { return interactable && GroupsInteractable(gameObject()); }

glm::vec4 Button::CurrentTint() const {
    // Tested first, so a button locked while held shows disabledColor.
    if (!IsInteractable()) return disabledColor;
    return pressed_ ? pressedColor : normalColor;
}

void Button::Click() {
    auto handlers = onClick;  // a handler may change the list
    for (auto& h : handlers) h();
}

}  // namespace engine
