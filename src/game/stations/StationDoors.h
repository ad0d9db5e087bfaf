#pragma once
#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/GameObject.h"

namespace game {

// Opens a door model whenever anything drives into its trigger.
class StationDoors : public engine::Behaviour<StationDoors> {
public:
    engine::Ref<engine::Animator> anim;
    void OnTriggerEnter(engine::Collider&) override {
        if (anim) anim->Play("Open Door");
    }
    void RemapRefs(const engine::RefMap& m) override { anim.Remap(m); }
};

}  // namespace game
