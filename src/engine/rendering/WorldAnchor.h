#pragma once
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>

#include "engine/Component.h"
#include "engine/FreshInCopy.h"
#include "engine/GameObject.h"

namespace engine {

class Camera;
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
    };
    FreshInCopy<CanvasCache> canvas_;
    Canvas* CanvasAbove();
    // What the last placement was made from. The panels sit over stations that stay put
    // under a camera that seldom moves, so most frames would put each panel where it is:
    // when every input is as it was and the panel's transform is as it was left, the frame
    // is skipped. `settled` says the placement was seen to hold: the panel's depth read
    // back is the one it was given, so placing it again would write the same local values.
    struct Inputs {
        const GameObject* target = nullptr;
        const Camera* camera = nullptr;
        uint64_t targetStamp = 0, cameraStamp = 0, ownStamp = 0;
        float fieldOfView = 0, nearClip = 0, scale = 0;
        int width = 0, height = 0;
        glm::vec3 worldOffset{0.0f};
        glm::vec2 screenOffset{0.0f};
        bool Same(const Inputs& o) const;  // floats to the bit
    };
    struct Placed {
        Inputs from;
        float z = 0;
        bool valid = false, settled = false;
    };
    FreshInCopy<Placed> placed_;
};

}  // namespace engine
