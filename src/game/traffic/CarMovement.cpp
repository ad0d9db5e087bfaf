/*
 * Drives one car through physics steps, frame updates, trigger contacts and taps. FixedUpdate
 * turns the car's forward and `speedToMove` into velocity, so a stop or a restart is just a change
 * of that speed. Entering a matching route point stores it in `currentCheckpoint`, draws a heading
 * and raises `isTurning`; Update then rotates the car over several frames until it is close
 * enough, snaps it and calls DriveOn. A tap can release a car whose sensor reports it as waiting
 * in traffic, and resumes a turn that was held up.
 */
#include "game/traffic/CarMovement.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/Camera.h"
#include "engine/Runtime.h"
#include "engine/SameBits.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/rendering/MeshRenderer.h"
#include "game/state/SaveManager.h"
#include "game/traffic/CarRoute.h"
#include "game/traffic/CarSpawner.h"
#include "game/traffic/CarStopByPointCol.h"
#include "game/ui/DisableAllPanels.h"
#include "game/ui/PointerOverUi.h"
#include "platform/Services.h"

namespace game {

namespace {
using engine::SameBits;
// Raw pointers, in the order the cars were enabled. InPlay hands out this very list, so enabling
// or disabling a car while looping over it breaks the loop's iterators.
std::vector<CarMovement*> g_inPlay;
}  // namespace

const std::vector<CarMovement*>& CarMovement::InPlay() { return g_inPlay; }
CarMovement::~CarMovement() { ForgetCarBodies(*this); }

void CarMovement::OnEnable() { g_inPlay.push_back(this); }
void CarMovement::OnDisable() { std::erase(g_inPlay, this); }

void CarMovement::Start() {
    DriveOn();
    engine::SetActive(stationIcon, false);
    engine::SetActive(cleanFX, false);
}

engine::Rigidbody* CarMovement::Body() {
    return ownBody_.Get(rb, [this](const engine::Rigidbody& body) { return &body.gameObject() == &gameObject(); });
}

engine::GameObject* CarMovement::Icon() {
    return ownIcon_.Get(stationIcon, [this](const engine::GameObject& icon) { return icon.transform.IsChildOf(transform()); });
}

bool CarMovement::Shown(const engine::GameObject& icon) {
    IconShown& s = iconShown_;
    // The flag is read again when the icon is a different one or this counter has moved; otherwise
    // the kept answer stands.
    const uint64_t at = engine::GameObject::activeChanges();
    if (s.icon != &icon || s.at != at) {
        s.icon = &icon;
        s.at = at;
        s.shown = icon.activeSelf();
    }
    return s.shown;
}

CarStopByPointCol* CarMovement::Stopper() {
    return ownStopper_.Get(carStopper, [this](const CarStopByPointCol& s) { return s.transform().IsChildOf(transform()); });
}

void CarMovement::FixedUpdate() {
    engine::Rigidbody* body = Body();
    if (!body) return;
    // Replaces the whole velocity, so whatever gravity or a push added since the last step is
    // lost, and a speed of 0 holds the car in place.
    body->velocity = heading_.Of(transform()) * speedToMove;
}

void CarMovement::Update() {
    engine::GameObject* iconObject = Icon();
    if (iconObject && Shown(*iconObject)) {
        // The icon faces away from the camera, so its face is seen square on.
        if (engine::Camera* cam = engine::Camera::main()) {
            engine::Transform& icon = iconObject->transform;
            const glm::vec3 at = icon.position(), eye = cam->transform().position();
            // The turn it takes is made from these and its parent's world rotation alone: a
            // car standing in a queue would make the same one again every frame. A moving
            // one gives a new point every frame, so the parent is only asked once two match.
            IconFacing& f = iconFacing_;
            const bool still = f.made && SameBits(f.at, at) && SameBits(f.eye, eye) && SameBits(f.local, icon.localRotation());
            const glm::quat parent = still && icon.parent() ? icon.parent()->rotation() : glm::quat(1, 0, 0, 0);
            if (!(still && f.parentKnown && SameBits(f.parent, parent))) {
                icon.LookAt(at + (at - eye));
                // At a new point the parent is not read, so `parentKnown` stays false for an icon
                // with a parent. The second frame at that point reads the parent and turns the
                // icon once more; from the third frame on the turn is skipped until something
                // changes.
                f = {at, eye, parent, icon.localRotation(), true, still || !icon.parent()};
            }
        }
    }
    if (!isTurning) return;
    CarRoute* route = currentCheckpoint.get();
    // Covers a point that no longer exists as well as a turn resumed after its point was cleared:
    // the car drives on with the heading it has.
    if (!route) {
        isTurning = false;
        DriveOn();
        return;
    }
    speedToMove = kTurnSpeed;
    glm::quat target = engine::QuatFromEuler({0, route->selectedTurnValue, 0});
    glm::quat from = transform().rotation();
    if (glm::dot(from, target) < 0) target = -target;  // the short way round
    // A share of the remaining angle, not a fixed step: at 0.02 s a frame it is 0.034. The cap
    // keeps a long frame from overshooting the target.
    float f = std::min(engine::Runtime::Current().time.deltaTime * kTurnRate, 1.0f);
    transform().SetRotation(glm::normalize(glm::lerp(from, target, f)));
    float heading = transform().eulerAngles().y;
    // The steps shrink as the car nears its heading, so the turn ends by tolerance: with a target
    // of 90, a heading of 89.6 is taken as done and set to the exact angle.
    if (std::abs(heading - route->selectedTurnValue) < kTurnDoneDegrees) {
        transform().SetRotation(target);
        currentCheckpoint.reset();
        DriveOn();
        isTurning = false;
    }
}

void CarMovement::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& go = other.gameObject();
    if (go.CompareTag("Destroy")) {
        CarSpawner* spawner = CarSpawner::Insatnce;
        // Both queues let go of the car before it is destroyed, so neither keeps a handle to a car
        // that has left the road.
        CarSpawner::Remove(spawner->first_inQ, this);
        CarSpawner::Remove(spawner->carsInQueue, this);
        engine::Runtime::Current().Destroy(gameObject());
        return;
    }
    if (!go.CompareTag("Turn")) return;
    auto* route = go.GetComponent<CarRoute>();
    if (!route) return;
    // The decision point turns no car. It shows the station icon here, while CarRoute's own
    // handler gives the slot or holds the car.
    if (route->selectedStation == Stations::checkPoint) {
        checkPoint = engine::Ref<CarRoute>(route);
        engine::SetActive(stationIcon, true);
        return;
    }
    // Kind, slot and lane must all match, so cars bound elsewhere pass straight through. The drawn
    // index needs at least one heading to point at.
    if (route->selectedStation == carStation && route->selectedSlot == carSlot &&
        route->selectedSpawnPoint == spawnPoint && !route->carTurnValues.empty()) {
        currentCheckpoint = engine::Ref<CarRoute>(route);
        int n = static_cast<int>(route->carTurnValues.size());
        route->selectedTurnValue =
            route->carTurnValues[static_cast<size_t>(platform::Services::Current().random->Range(0, n))];
        isTurning = true;
    }
}

void CarMovement::OnPointerUp() { PanelClosingTap(); }

void CarMovement::OnPointerUpAsButton() {
    if (!SceneTapAllowed()) return;
    CarStopByPointCol* sensor = carStopper.get();
    if (!sensor || !sensor->waiting()) return;
    CarMovement* blocker = waitingForCar.get();
    if (auto* log = platform::Services::Current().log) {
        log->Write("Car tapped: inTraffic " + std::string(sensor->inTraffic ? "true" : "false") + ", moveOutTime " +
                   std::to_string(moveOutTime) + ", car " + gameObject().name + ", blocked by " +
                   (blocker ? blocker->gameObject().name : std::string("none")) + ", removeOnTap " +
                   (removeOnTap ? "true" : "false"));
    }
    if (!sensor->inTraffic) return;
    const SaveState& state = SaveManager::Instance->state;
    if (state.isVibrationOn) {
        // Comes before the time check, so a tap that is too early to release the car still
        // vibrates.
        if (auto* h = platform::Services::Current().haptics) h->Vibrate();
    }
    // A car at 4.9 seconds stays put; from 5 on the tap releases it.
    if (moveOutTime < kReleaseAfterSeconds) return;
    removeOnTap = true;
    if (blocker) {
        // The blocking car's count starts over too, and its sensor no longer counts it as in
        // traffic.
        blocker->moveOutTime = 0;
        if (blocker->carStopper) blocker->carStopper->inTraffic = false;
    }
    sensor->SetWaiting(false);
    sensor->inTraffic = false;
    waitingForCar.reset();
    moveOutTime = 0;
    // Cleared as it is used, so a held turn is resumed once. Update then puts the turning speed
    // over the cruising speed set below, until the turn ends.
    if (sensor->prevTurnOn) {
        sensor->prevTurnOn = false;
        isTurning = true;
    }
    DriveOn();
}

// Covers the class's `engine::Ref` fields; a new one needs its own line here.
void CarMovement::RemapRefs(const engine::RefMap& m) {
    currentCheckpoint.Remap(m);
    checkPoint.Remap(m);
    rb.Remap(m);
    stationIcon.Remap(m);
    mesh.Remap(m);
    cleanFX.Remap(m);
    carStopper.Remap(m);
    waitingForCar.Remap(m);
}

}  // namespace game
