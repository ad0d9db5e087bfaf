/*
 * Polls ProgressSaved every frame and switches the marker only when its state differs; without a
 * SaveManager it stays hidden.
 */
#include "game/ui/SaveMarker.h"

#include "engine/GameObject.h"
#include "game/state/SaveManager.h"

namespace game {

void SaveMarker::Start() { Update(); }

void SaveMarker::Update() {
    engine::GameObject* go = marker.get();
    if (!go) return;
    const bool show = SaveManager::Instance && !SaveManager::Instance->ProgressSaved();
    if (go->activeSelf() != show) go->SetActive(show);
}

}  // namespace game
