#pragma once
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/FreshInCopy.h"
#include "engine/GameObject.h"
#include "engine/KeptForward.h"
#include "engine/OwnPart.h"
#include "game/stations/Stations.h"
#include "game/traffic/CarTypes.h"

namespace engine {
class Rigidbody;
class MeshRenderer;
}  // namespace engine

namespace game {

class CarRoute;
class CarStopByPointCol;

// A car: drives straight at its speed, turns at the route points meant for it, stops
// where it is told to, and can be waved on by a tap when jammed.
class CarMovement : public engine::Behaviour<CarMovement> {
    // What a frame reads of every car comes first, together, right behind the component's
    // own fields: spread over the object, it took a cache line of its own each time.
private:
    // Whether the icon was shown, as read while GameObject::activeChanges() was `at`: the
    // icon's flag is a cache miss of its own every frame, and a hidden one is read for
    // nothing else.
    struct IconShown {
        const engine::GameObject* icon = nullptr;
        uint64_t at = 0;
        bool shown = false;
    };
    // Whether the spawner's queue of cars with no slot held this car when the queue took
    // the stamp `stamp` (none is 0).
    struct QueueSeen {
        uint64_t stamp = 0;
        bool in = false;
    };
    // What the station icon was last turned from, and the local turn that gave it.
    struct IconFacing {
        glm::vec3 at{0.0f}, eye{0.0f};
        glm::quat parent{1, 0, 0, 0};
        glm::quat local{1, 0, 0, 0};
        bool made = false;
        bool parentKnown = false;  // `parent` was read for these values
    };

public:
    float speedToMove = 0;
    float moveOutTime = 0;
    engine::Ref<engine::Rigidbody> rb;

private:
    // The body `rb` on the car's own object and the icon `stationIcon` under it, as the game
    // builds them: a frame reads them for every car.
    engine::OwnPart<engine::Rigidbody> ownBody_;
    // Its forward: a car turns only at the points and while it is tapped on, and its
    // velocity is set from it every step.
    engine::KeptForward heading_;

public:
    engine::Ref<engine::GameObject> stationIcon;

private:
    engine::OwnPart<engine::GameObject> ownIcon_;
    engine::FreshInCopy<IconShown> iconShown_;  // a copy has an icon of its own

public:
    bool isTurning = false;
    bool removeOnTap = false;
    engine::Ref<CarStopByPointCol> carStopper;

private:
    // `carStopper` while it hangs under this car: the sensors behind read it at every stay.
    // Beside the handle, so that the two share a cache line.
    engine::OwnPart<CarStopByPointCol> ownStopper_;

public:
    engine::Ref<CarMovement> waitingForCar;

private:
    friend class CarSpawner;
    mutable engine::FreshInCopy<QueueSeen> queueSeen_;  // a copy starts with nothing kept
    IconFacing iconFacing_;

public:
    CarType type = CarType::SEDAN;
    int carSpeed = 7;
    float rotValue = 130;
    engine::Ref<CarRoute> currentCheckpoint;
    engine::Ref<CarRoute> checkPoint;
    bool assignToStation = false;
    Stations carStation = Stations::petrolPump;
    StationCount carSlot = StationCount::None;
    SpawnPoint spawnPoint = SpawnPoint::point_1;
    int slotIndex = 0;
    engine::Ref<engine::MeshRenderer> mesh;
    int indexToChange = 0;
    engine::Ref<engine::GameObject> cleanFX;

    static constexpr float kTurnSpeed = 4.6f;
    static constexpr float kTurnRate = 1.7f;
    static constexpr float kTurnDoneDegrees = 0.5f;
    static constexpr float kReleaseAfterSeconds = 5.0f;

    // Every car in play, for whoever watches the road (the run summary, the bot).
    static const std::vector<CarMovement*>& InPlay();

    CarMovement() = default;
    CarMovement(const CarMovement&) = default;
    ~CarMovement() override;

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnPointerUp() override;
    void OnPointerUpAsButton() override;
    void RemapRefs(const engine::RefMap& m) override;

    // `carStopper`'s sensor, or null.
    CarStopByPointCol* Stopper();

    // Back to cruising speed.
    void DriveOn() { speedToMove = static_cast<float>(carSpeed); }

private:
    bool Shown(const engine::GameObject& icon);
    engine::Rigidbody* Body();
    engine::GameObject* Icon();
};

// Car bodies are on a collision layer of their own, so that volumes with code for cars alone
// (a car's front sensor, the route points, the pump slots) are never paired with the rest.
constexpr uint32_t kCarLayer = 2;
// The cars' front sensors have a layer of their own: the car bodies they touch listen to
// the first layer alone (the route points and road ends) and have no code for a sensor, so
// a queue's contacts call only the sensor's side.
constexpr uint32_t kSensorLayer = 16;

// True for the body of a car: cars are known by "Car_" in their names. Inline, and a plain
// loop rather than a library search: it runs for every contact a car's sensor has, every
// step, with names of a dozen letters.
inline bool IsCar(const engine::GameObject& go) {
    const std::string& n = go.name;
    for (size_t i = 0; i + 4 <= n.size(); ++i) {
        if (n[i] == 'C' && n[i + 1] == 'a' && n[i + 2] == 'r' && n[i + 3] == '_') return true;
    }
    return false;
}

}  // namespace game
