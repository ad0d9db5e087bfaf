#pragma once
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string>

#include "engine/Component.h"

namespace engine {

// A flat picture in the world (an icon over a station or car), drawn with the same
// sprite names as interface images. A billboard turns to face the camera.
class SpriteRenderer : public Behaviour<SpriteRenderer> {
public:
    std::string sprite;       // "" draws a flat colour
    glm::vec4 color{1.0f};
    glm::vec2 size{1.0f};     // world units, before the object's scale
    bool billboard = true;    // otherwise it lies in its object's XY plane
    bool alwaysOnTop = false; // not hidden by the scene in front of it
};

}  // namespace engine
