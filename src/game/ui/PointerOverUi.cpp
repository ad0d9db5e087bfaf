/*
 * Decides whether a tap may reach the scene, by hit-testing the current pointer position against
 * the interface and then asking the camera about a drag.
 */
#include "game/ui/PointerOverUi.h"

#include "engine/Runtime.h"
#include "engine/ui/UiSystem.h"
#include "game/ui/CameraMovement.h"

namespace game {

bool IsPointerOverUIObject() {
    engine::Runtime& rt = engine::Runtime::Current();
    return rt.ui().IsPointerOver(rt.input.mousePosition);
}

bool SceneTapAllowed() {
    if (IsPointerOverUIObject()) return false;
    // Without a camera no drag can block the tap.
    return !(CameraMovement::instance && CameraMovement::instance->isDragOn);
}

bool ConferenceActive() { return CameraMovement::IsConferenceActive(); }

}  // namespace game
