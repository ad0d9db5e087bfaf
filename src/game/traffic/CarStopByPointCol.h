#pragma once
#include <cstdint>

#include "engine/Component.h"
#include "engine/OwnPart.h"

namespace game {

class CarMovement;

// A car's front sensor: holds the car behind the car ahead and spots two cars that
// block each other.
class CarStopByPointCol : public engine::Behaviour<CarStopByPointCol> {
public:
    engine::Ref<CarMovement> carObj;
    bool prevTurnOn = false;
    bool inTraffic = false;

    // Held by a car ahead. Only then has its Update anything to do (count the time held), so
    // it is off the frame's list the rest of the time.
    bool waiting() const { return waiting_; }
    void SetWaiting(bool on) {
        if (on == waiting_) return;
        waiting_ = on;
        SetStepIdle(kUpdate, !on);
    }

    static constexpr float kDriveOnDelay = 1.0f;

    void Awake() override { SetStepIdle(kUpdate, !waiting_); }
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnPointerUp() override;
    void RemapRefs(const engine::RefMap& m) override { carObj.Remap(m); }

private:
    bool waiting_ = false;
    // `carObj`'s car, the one this sensor hangs under as the game builds them: read at every
    // contact.
    engine::OwnPart<CarMovement> ownCar_;
    CarMovement* Car();

    engine::Routine DriveOnCo();
    // Flags a jam on both sensors when the car ahead is held by this one; says whether.
    bool HoldEachOther(CarMovement& car, CarMovement& ahead);
};

// Takes a car out of the sensors' shared table of the car bodies they met; a car does so as
// it goes, so every entry is of a live car.
void ForgetCarBodies(const CarMovement& car);

}  // namespace game
