#pragma once
#include "engine/Component.h"

namespace game {

// Registers itself in the start-up scene; nothing else reads it.
class LevelManager : public engine::Behaviour<LevelManager> {
public:
    static LevelManager* Insatnce;
    void Awake() override { Insatnce = this; }
    void OnDestroy() override {
        if (Insatnce == this) Insatnce = nullptr;
    }
};

}  // namespace game
