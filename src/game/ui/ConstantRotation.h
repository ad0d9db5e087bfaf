#pragma once
#include "engine/Component.h"

namespace game {

// Spins its object at a steady rate: degrees per second about its own x, y and z axes.
class ConstantRotation : public engine::Behaviour<ConstantRotation> {
public:
    float x = 0.0f, y = 0.0f, z = 0.0f;

    void Update() override;
};

}  // namespace game
