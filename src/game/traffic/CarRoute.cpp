/*
 * Reacts to a car's body entering a route point. At the decision point the car gets the first free
 * unlocked slot of its kind, which marks the slot busy, links slot and car and takes the car out
 * of both spawner queues. If none is free, its speed drops to 0 and it joins `first_inQ`.
 */
#include "game/traffic/CarRoute.h"

#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/stations/GasStationManager.h"
#include "game/stations/GasStationSlots.h"
#include "game/traffic/CarMovement.h"
#include "game/traffic/CarSpawner.h"
#include "game/ui/DisableAllPanels.h"

namespace game {

void CarRoute::OnTriggerEnter(engine::Collider& other) {
    if (!IsCar(other.gameObject())) return;
    auto* car = other.gameObject().GetComponent<CarMovement>();
    if (!car) return;
    carClone = engine::Ref<CarMovement>(car);
    // Cars bound for the exit, and points other than the decision point, need no slot.
    if (car->carStation == Stations::EXIT || selectedStation != Stations::checkPoint) return;
    car->checkPoint = engine::Ref<CarRoute>(this);

    for (const auto& ref : GasStationManager::instance->unlockedSlots) {
        GasStationSlots* slot = ref.get();
        if (!slot || slot->stationName != car->carStation || slot->carSlotBusy) continue;
        car->assignToStation = true;
        slot->carSlotBusy = true;
        slot->carClone = engine::Ref<CarMovement>(car);
        carWaitOnPoint = false;
        car->DriveOn();
        car->carSlot = slot->stationSlot;
        CarSpawner::Remove(CarSpawner::Insatnce->carsInQueue, car);
        CarSpawner::Remove(CarSpawner::Insatnce->first_inQ, car);
        return;
    }
    // Every slot of its kind is busy: it waits here until a slot picks it.
    car->speedToMove = 0;
    carWaitOnPoint = true;
    CarSpawner* spawner = CarSpawner::Insatnce;
    // A held car that enters again keeps its one place in the line.
    if (!spawner->InFirstQueue(car)) spawner->first_inQ.emplace_back(car);
}

void CarRoute::OnPointerUp() { PanelClosingTap(); }

}  // namespace game
