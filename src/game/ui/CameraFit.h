#pragma once
#include "engine/Component.h"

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
};

}  // namespace game
