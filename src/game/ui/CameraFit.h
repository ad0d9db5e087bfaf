#pragma once
#include <cstdint>

#include "engine/Component.h"
#include "engine/FreshInCopy.h"
#include "engine/Ref.h"

namespace engine {
class Camera;
}

namespace game {

// Keeps the width of the view on screens narrower than the one the site was framed for:
// on a taller phone the camera shows more ground ahead and behind, never less of the
// stations' width. Wider screens keep the framed height.
class CameraFit : public engine::Behaviour<CameraFit> {
public:
    float designAspect = 9.0f / 16.0f;  // width over height
    float designFov = 52.0f;            // vertical degrees at designAspect

    // The vertical field of view for a screen of this aspect.
    static float FovFor(float designFov, float designAspect, float aspect);

    void Update() override;

private:
    // This object's camera, looked up again only when some object gained a component or
    // the camera went: the search of the object's components, every frame, was the cost.
    // A copy looks for its own.
    struct CameraCache {
        engine::Ref<engine::Camera> camera;
        uint64_t componentsAt = 0;
        bool looked = false;
    };
    engine::FreshInCopy<CameraCache> camera_;
    engine::Camera* OwnCamera();
};

}  // namespace game
