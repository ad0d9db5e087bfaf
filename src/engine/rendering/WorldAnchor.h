#pragma once
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace engine {

// Keeps an interface element over a point of the world (a station's panel, a coin
// amount over a slot): each frame, after the camera has moved, the element's pivot is put
// on the screen point of the target's position plus worldOffset, then moved by
// screenOffset (canvas units). Behind the camera it is pushed off screen.
class WorldAnchor : public Behaviour<WorldAnchor> {
public:
    Ref<GameObject> target;
    glm::vec3 worldOffset{0.0f};
    glm::vec2 screenOffset{0.0f};

    void LateUpdate() override;
    void RemapRefs(const RefMap& map) override { target.Remap(map); }
};

}  // namespace engine
