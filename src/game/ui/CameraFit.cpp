/*
 * Sets the vertical field of view of its object's camera every frame from the current screen size,
 * widening it on screens narrower than the design.
 */
#include "game/ui/CameraFit.h"

#include <cmath>
#include <glm/trigonometric.hpp>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"

namespace game {

float CameraFit::FovFor(float designFov, float designAspect, float aspect) {
    if (!(aspect > 0.0f) || aspect >= designAspect) return designFov;
    // Half the view's width at unit distance, kept constant: 52 degrees at 9/16 gives about 0.274,
    // so an aspect of 0.45 needs about 62.7 degrees.
    float halfWidth = std::tan(glm::radians(designFov) * 0.5f) * designAspect;
    return glm::degrees(2.0f * std::atan(halfWidth / aspect));
}

engine::Camera* CameraFit::OwnCamera() {
    CameraCache& c = camera_;
    const uint64_t components = engine::GameObject::componentsAdded();
    engine::Camera* cam = c.camera.get();
    if (!c.looked || c.componentsAt != components || !cam) {
        cam = gameObject().GetComponent<engine::Camera>();
        c.camera = engine::Ref<engine::Camera>(cam);
        c.componentsAt = components;
        c.looked = true;
    }
    return cam;
}

void CameraFit::Update() {
    const engine::Screen& s = engine::Runtime::Current().screen;
    if (s.width <= 0 || s.height <= 0) return;
    if (auto* cam = OwnCamera()) {
        cam->fieldOfView = FovFor(designFov, designAspect, static_cast<float>(s.width) / static_cast<float>(s.height));
    }
}

}  // namespace game
