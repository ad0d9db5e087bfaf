#pragma once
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
    // A handle to the car of another collider, if it is one, or null. A sensor touches the
    // same few cars every step while it waits, so it keeps the last ones it found (and a
    // handle to each, which the car's own `waitingForCar` copies instead of making one anew)
    // instead of searching their components each time; a copy starts with none.
    const engine::Ref<CarMovement>* OtherCar(engine::Collider& other);
    struct SeenCar {
        const engine::GameObject* object = nullptr;
        engine::Ref<CarMovement> car;
    };
    struct SeenCars {
        SeenCars() = default;
        SeenCars(const SeenCars&) {}
        SeenCars& operator=(const SeenCars&) { return *this; }
        static constexpr size_t kSize = 8;
        SeenCar slot[kSize];
        size_t next = 0;  // the slot the next new car takes
    };
    SeenCars seen_;

    engine::Routine DriveOnCo();
    // Flags a jam on both sensors when the car ahead is held by this one; says whether.
    bool HoldEachOther(CarMovement& car, CarMovement& ahead);
};

}  // namespace game
