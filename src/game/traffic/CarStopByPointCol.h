#pragma once
#include <cstdint>

#include "engine/Component.h"

namespace game {

class CarMovement;

// A car's front sensor: holds the car behind the car ahead and spots two cars that
// block each other.
class CarStopByPointCol : public engine::Behaviour<CarStopByPointCol> {
public:
    engine::Ref<CarMovement> carObj;
    bool prevTurnOn = false;
    bool waiting = false;
    bool inTraffic = false;

    static constexpr float kDriveOnDelay = 1.0f;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnPointerUp() override;
    void RemapRefs(const engine::RefMap& m) override { carObj.Remap(m); }

private:
    // `carObj`'s car. While the handle points at the car this sensor hangs under (as the game
    // builds them) and no object has changed parents since that was seen, the car lives as
    // long as the sensor, which goes with it: a step needs no look at the handle's count (a
    // cache miss a contact). A copy starts with none.
    struct OwnCar {
        OwnCar() = default;
        OwnCar(const OwnCar&) {}
        OwnCar& operator=(const OwnCar&) { return *this; }
        CarMovement* car = nullptr;
        uint64_t hierarchy = 0;
    };
    OwnCar own_;
    CarMovement* Car();

    engine::Routine DriveOnCo();
    // Flags a jam on both sensors when the car ahead is held by this one; says whether.
    bool HoldEachOther(CarMovement& car, CarMovement& ahead);
};

}  // namespace game
