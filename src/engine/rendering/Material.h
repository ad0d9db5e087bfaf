#pragma once
#include <glm/vec4.hpp>

namespace engine {

// How one submesh looks. Alpha below 1 draws it see-through, after the solid ones.
struct Material {
    glm::vec4 color{1.0f};
    float glossiness = 0.0f;  // 0 matte .. 1 shiny (car paint, glass)
    bool unlit = false;       // lamps and signs: shown at full colour, no shading

    static Material Of(glm::vec4 c, float gloss = 0.0f) { return Material{c, gloss, false}; }
};

}  // namespace engine
