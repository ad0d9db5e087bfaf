#pragma once
#include <glm/vec3.hpp>

#include "engine/Component.h"

namespace game {

// A short random shake of the object it sits on (bought an environment item).
class CameraShake : public engine::Behaviour<CameraShake> {
public:
    static CameraShake* instance;

    glm::vec3 originalPos{0.0f};
    engine::RoutineHandle cameraShakeCo;

    void Awake() override;
    void OnDestroy() override;
    // Replaces a running shake after putting the object back at rest.
    void Shake(float duration, float magnitude);

private:
    engine::Routine ShakeCo(float duration, float magnitude);
};

}  // namespace game
