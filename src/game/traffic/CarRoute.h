#pragma once
#include <vector>

#include "engine/Component.h"
#include "game/stations/Stations.h"
#include "game/traffic/CarTypes.h"

namespace game {

class CarMovement;

// A route point (a trigger tagged "Turn"): turns the cars of its kind, slot and lane;
// the decision point (selectedStation checkPoint) gives cars a free slot or holds them.
class CarRoute : public engine::Behaviour<CarRoute> {
public:
    Stations selectedStation = Stations::checkPoint;
    StationCount selectedSlot = StationCount::None;
    SpawnPoint selectedSpawnPoint = SpawnPoint::point_1;
    std::vector<float> carTurnValues;  // headings, degrees 0..360
    float selectedTurnValue = 0;
    bool carWaitOnPoint = false;
    engine::Ref<CarMovement> carClone;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnPointerUp() override;
};

}  // namespace game
