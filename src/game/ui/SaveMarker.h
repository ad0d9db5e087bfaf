#pragma once
#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class GameObject;
}

namespace game {

// Shows a small marker while progress is not reaching the store, so a player whose disk is
// full or whose save is locked knows before closing the game.
class SaveMarker : public engine::Behaviour<SaveMarker> {
public:
    engine::Ref<engine::GameObject> marker;

    void Start() override;
    void Update() override;
};

}  // namespace game
