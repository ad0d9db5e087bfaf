#pragma once
#include "engine/Component.h"

namespace engine {

// Fades and locks a whole branch of the interface.
class CanvasGroup final : public Behaviour<CanvasGroup> {
public:
    static constexpr uint8_t kKind = kCanvasGroupKind;
    CanvasGroup() { kinds_ |= kKind; }
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

// Alpha, interactable and hit-blocking of a UI object as its groups make them.
float GroupAlpha(const GameObject& go);
bool GroupsInteractable(const GameObject& go);
bool GroupsBlockRaycasts(const GameObject& go);

}  // namespace engine
