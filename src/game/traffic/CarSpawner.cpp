/*
 * Makes cars at intervals and keeps the queues they wait in. Start and AddNewCar both go through
 * SpawnCar, which starts a routine of its own for each call, so two batches can overlap. MakeCar
 * copies a random template, lists the copy in `carsInQueue`, then paints, places and assigns it.
 * Each queue change takes a new stamp, which tells InQueue when the answer kept on a car is out of
 * date.
 */
#include "game/traffic/CarSpawner.h"

#include <algorithm>

#include "engine/Runtime.h"
#include "engine/rendering/MeshRenderer.h"
#include "engine/rendering/SpriteRenderer.h"
#include "game/state/SaveManager.h"
#include "game/traffic/CarMovement.h"
#include "platform/Services.h"

namespace game {

CarSpawner* CarSpawner::Insatnce = nullptr;

namespace {

int Draw(int count) { return platform::Services::Current().random->Range(0, count); }

}  // namespace

void CarSpawner::Awake() { Insatnce = this; }

void CarSpawner::OnDestroy() {
    if (Insatnce == this) Insatnce = nullptr;
}

void CarSpawner::Start() {
    // Just the first spawn point is random; MakeCar takes the rest in turn.
    spawnIndex = Draw(static_cast<int>(spawnPos.size()));
    SpawnCar(SaveManager::Instance->state.CarsToSpawn);
}

void CarSpawner::SpawnCar(int carToSpwan) { StartRoutine(SpawnCarsCo(carToSpwan)); }

void CarSpawner::AddNewCar(int _generateCar) {
    // Start reads this total, while the call below makes the added cars alone.
    SaveManager::Instance->state.CarsToSpawn += _generateCar;
    SpawnCar(_generateCar);
    SaveManager::Instance->UpdateState();
}

engine::Routine CarSpawner::SpawnCarsCo(int count) {
    // By the end of this wait the station registry has listed the unlocked kinds.
    co_await engine::Wait(kFirstCarDelay);
    for (int i = 0; i < count; ++i) {
        MakeCar();
        // With a count of 3, cars appear about 1, 3.5 and 6 seconds after the call.
        co_await engine::Wait(kCarInterval);
    }
}

void CarSpawner::MakeCar() {
    int m = Draw(static_cast<int>(carObj.size()));
    int p = Draw(static_cast<int>(carMaterials.size()));
    // Also picks the icon further down, so `carStationIcons` must keep the order and length of
    // `unlockedStations`.
    int d = Draw(static_cast<int>(unlockedStations.size()));
    CarMovement* templ = carObj[static_cast<size_t>(m)].get();

    engine::Runtime& rt = engine::Runtime::Current();
    auto* car = rt.Instantiate(templ->gameObject()).GetComponent<CarMovement>();
    carsInQueue.emplace_back(car);

    auto& materials = car->mesh->materials;
    materials[static_cast<size_t>(car->indexToChange)] = carMaterials[static_cast<size_t>(p)];
    // IsCar looks for this "Car_" in the name; without it sensors and route points ignore the car.
    car->gameObject().name = "Car_" + templ->gameObject().name + "_" + std::to_string(carCount);

    engine::Transform& spawn = spawnPos[static_cast<size_t>(spawnIndex)]->transform;
    engine::Transform& t = car->transform();
    glm::vec3 at = spawn.position();
    // Keeps the copy's own height and takes just x and z from the spawn point.
    t.SetPosition({at.x, t.position().y, at.z});
    t.SetRotation(spawn.rotation());

    car->carStation = StationsFromName(unlockedStations[static_cast<size_t>(d)]).value_or(Stations::petrolPump);
    materials.back().color = car->carStation == Stations::carWash ? noAlpha : alpha;
    if (car->stationIcon) {
        if (auto* icon = car->stationIcon->GetComponent<engine::SpriteRenderer>()) {
            icon->sprite = carStationIcons[static_cast<size_t>(d)];
        }
    }
    car->spawnPoint = static_cast<SpawnPoint>(spawnIndex);
    // With three points and a start at 2, the order is 2, 0, 1, 2.
    spawnIndex = (spawnIndex + 1) % static_cast<int>(spawnPos.size());
    ++carCount;
}

uint64_t CarQueue::NextStamp() {
    // The first stamp given is 1, so the 0 a new car starts with matches no queue.
    static uint64_t last = 0;
    return ++last;
}

void CarQueue::emplace_back(CarMovement* car) {
    cars_.emplace_back(car);
    stamp_ = NextStamp();
}

bool CarSpawner::InQueue(const CarMovement* car) const {
    if (!car) return false;
    // Kept on the car, for the queue as it stands: a handle in it that expires can make the
    // answer for a live car neither true nor false, and a car made where a gone one was
    // starts with nothing kept.
    CarMovement::QueueSeen& seen = car->queueSeen_;
    if (seen.stamp != carsInQueue.stamp()) {
        seen.stamp = carsInQueue.stamp();
        seen.in = std::any_of(carsInQueue.begin(), carsInQueue.end(), [&](const auto& r) { return r == car; });
    }
    return seen.in;
}

bool CarSpawner::InFirstQueue(const CarMovement* car) const {
    if (!car) return false;
    // Searched afresh on each call: the answer kept on a car is for `carsInQueue` alone.
    return std::any_of(first_inQ.begin(), first_inQ.end(), [&](const auto& r) { return r == car; });
}

void CarSpawner::Remove(CarQueue& list, const CarMovement* car) {
    // Cars already gone read as empty; drop those too.
    list.EraseIf([&](const auto& r) { return !r || r.get() == car; });
}

}  // namespace game
