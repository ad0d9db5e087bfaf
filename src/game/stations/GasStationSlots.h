#pragma once
#include <glm/vec3.hpp>

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/OwnPart.h"
#include "engine/ui/Graphic.h"
#include "game/stations/Stations.h"

namespace game {

class CarMovement;
class StationManager;
class UpgradeStations;
struct SaveState;

// The income bonus in percent on a car paid at a station: the station's own vanity bonus
// plus the site's, where a negative sum of the site's counts as none.
int IncomePercent(const SaveState& s, int stationIndex);

// One place at a station where one car at a time is served, paid for and let go.
class GasStationSlots : public engine::Behaviour<GasStationSlots> {
public:
    int slotIndex = 0;
    Stations stationName = Stations::petrolPump;
    StationCount stationSlot = StationCount::p1;
    bool carSlotBusy = false;
    engine::Ref<CarMovement> carClone;
    engine::RoutineHandle waitTimerCo;
    engine::Ref<engine::Image> filler;
    engine::Ref<engine::GameObject> filler_BG;
    engine::Ref<engine::GameObject> earnCoin;
    engine::Ref<engine::Text> earnCoin_T;
    engine::Ref<engine::AudioSource> coinFX;
    engine::Ref<engine::GameObject> carWashFX;
    glm::vec3 carStopPos{0.0f};  // Euler angles, degrees
    engine::Ref<StationManager> parentStation;

    int carsServed = 0;  // this run, for the run summary

    static constexpr float kLabelSeconds = 1.2f;

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnPointerUpAsButton() override;

    void StartFiller();
    void ResetFiller();
    void MoveCarOut();
    void SetNewCar();

    void RemapRefs(const engine::RefMap& m) override;

private:
    // The station's wait for a car, read every frame of a service. The station and its
    // upgrades are the slot's parent object's, as the game builds them: read through these,
    // neither handle's count is looked at.
    float WaitTime();
    engine::OwnPart<StationManager> ownStation_;
    engine::OwnPart<UpgradeStations> ownUpgrades_;
    engine::Routine ServiceCo();
    engine::Routine HideLabelCo();
    double EarningWithBonus(double earning) const;
};

}  // namespace game
