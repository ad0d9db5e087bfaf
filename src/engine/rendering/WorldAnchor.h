#pragma once
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace engine {

class Canvas;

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

private:
    // The canvas above, looked up again only when some object changed parent or gained a
    // component, or the canvas went. A copy looks for its own.
    struct CanvasCache {
        Ref<Canvas> canvas;
        uint64_t hierarchyAt = 0, componentsAt = 0;
        bool looked = false, hadCanvas = false;
        CanvasCache() = default;
        CanvasCache(const CanvasCache&) {}
        CanvasCache& operator=(const CanvasCache&) {
            looked = false;
            return *this;
        }
    };
    CanvasCache canvas_;
    Canvas* CanvasAbove();
};

}  // namespace engine
