/*
 * Jolts its object by random offsets around its rest position, in one routine at a time whose
 * handle lets a new shake replace it.
 */
#include "game/ui/CameraShake.h"

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "platform/Services.h"

namespace game {

CameraShake* CameraShake::instance = nullptr;

namespace {

float Unit() {
    if (auto* r = platform::Services::Current().random) return r->Range(-1.0f, 1.0f);
    return 0.0f;
}

}  // namespace

void CameraShake::Awake() { instance = this; }

void CameraShake::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void CameraShake::Shake(float duration, float magnitude) {
    if (cameraShakeCo) {
        StopRoutine(cameraShakeCo);
        // The stopped routine never reaches its own reset, and the next one would take the
        // displaced position as rest.
        transform().SetLocalPosition(originalPos);
        cameraShakeCo = {};
    }
    engine::RoutineHandle h = StartRoutine(ShakeCo(duration, magnitude));
    // A zero-length shake is over before StartRoutine returns.
    cameraShakeCo = engine::Runtime::Current().routines.IsRunning(h) ? h : engine::RoutineHandle{};
}

engine::Routine CameraShake::ShakeCo(float duration, float magnitude) {
    originalPos = transform().localPosition();
    float timer = 0.0f;
    while (timer < duration) {
        // Counted before the offset, so 0.1 seconds at 0.04 a frame gives three offsets before the
        // object returns to rest.
        timer += engine::Runtime::Current().time.deltaTime;
        transform().SetLocalPosition(originalPos + glm::vec3(Unit() * magnitude, Unit() * magnitude, 0.0f));
        co_await engine::NextFrame();
    }
    transform().SetLocalPosition(originalPos);
    cameraShakeCo = {};
}

}  // namespace game
