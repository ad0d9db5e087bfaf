#include "app/Autoplay.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "game/traffic/CarMovement.h"
#include "game/traffic/CarSpawner.h"
#include "game/traffic/CarStopByPointCol.h"

namespace app {

namespace {

bool Releasable(const game::CarMovement& car) {
    const game::CarStopByPointCol* sensor = car.carStopper.get();
    const game::CarSpawner* spawner = game::CarSpawner::Insatnce;
    return sensor && sensor->waiting && sensor->inTraffic &&
           car.moveOutTime >= game::CarMovement::kReleaseAfterSeconds && spawner && !spawner->InQueue(&car);
}

glm::vec2 ScreenPointOf(const game::CarMovement& car) {
    engine::Camera* cam = engine::Camera::main();
    glm::vec3 roof = car.transform().position() + glm::vec3(0, 1.2f, 0);
    glm::vec3 p = cam->WorldToScreenPoint(roof);
    return {p.x, p.y};
}

}  // namespace

void AutoplayBot::BeforeFrame(engine::Runtime& rt) {
    if (releaseNext_) {
        releaseNext_ = false;
        if (game::CarMovement* car = pressed_.get()) {
            rt.input.PointerUp(ScreenPointOf(*car));
            // The tap lands in this frame; count it once the frame has run (next call).
        }
        return;
    }
    if (game::CarMovement* car = pressed_.get()) {
        if (car->removeOnTap) ++jamsReleased;
    }
    pressed_.reset();
    // A player glances at the road now and then, not every frame.
    if (rt.time.frameCount % 10 != 0 || !engine::Camera::main()) return;
    for (game::CarMovement* car : game::CarMovement::InPlay()) {
        if (!Releasable(*car)) continue;
        rt.input.PointerDown(ScreenPointOf(*car));
        pressed_ = engine::Ref<game::CarMovement>(car);
        releaseNext_ = true;
        ++taps;
        return;
    }
}

}  // namespace app
