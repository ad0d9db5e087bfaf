#pragma once
#include <cmath>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"

namespace game {

// Floats its object gently up and down about where it was placed, so markers over the
// stations catch the eye.
class Bobbing : public engine::Behaviour<Bobbing> {
public:
    float height = 0.35f;   // world units
    float period = 1.2f;    // seconds

    void Start() override { base_ = transform().localPosition(); }
    void Update() override {
        float t = static_cast<float>(engine::Runtime::Current().time.time);
        transform().SetLocalPosition(base_ + glm::vec3(0, height * std::sin(t * 6.2831853f / period), 0));
    }

private:
    glm::vec3 base_{0.0f};
};

}  // namespace game
