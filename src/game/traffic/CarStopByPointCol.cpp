#include "game/traffic/CarStopByPointCol.h"

#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/physics/Collider.h"
#include "game/state/SaveManager.h"
#include "game/traffic/CarMovement.h"
#include "game/traffic/CarSpawner.h"
#include "game/ui/DisableAllPanels.h"
#include "game/ui/PointerOverUi.h"

namespace game {

const engine::Ref<CarMovement>* CarStopByPointCol::OtherCar(engine::Collider& other) {
    const engine::GameObject& go = other.gameObject();
    // A car still alive has its object still alive, so an object at the same address is
    // that car's (a car it found by its name), and the first CarMovement of an object stays
    // the first (components are only ever added): a car it keeps needs no look at the
    // other object's name or components.
    for (const SeenCar& s : seen_.slot) {
        if (s.object == &go && s.car) return &s.car;
    }
    if (!IsCar(go)) return nullptr;
    CarMovement* car = go.GetComponent<CarMovement>();
    if (!car) return nullptr;
    SeenCar& s = seen_.slot[seen_.next];
    s.object = &go;
    s.car = engine::Ref<CarMovement>(car);
    seen_.next = (seen_.next + 1) % SeenCars::kSize;
    return &s.car;
}

void CarStopByPointCol::Start() {
    if (!carObj) carObj = engine::Ref<CarMovement>(gameObject().GetComponentInParent<CarMovement>());
}

void CarStopByPointCol::Update() {
    CarMovement* car = carObj.get();
    if (!car || !waiting || car->moveOutTime >= CarMovement::kReleaseAfterSeconds) return;
    // Cars with no slot yet never count held time.
    if (CarSpawner::Insatnce->InQueue(car)) return;
    car->moveOutTime += engine::Runtime::Current().time.deltaTime;
}

void CarStopByPointCol::OnTriggerEnter(engine::Collider& other) {
    CarMovement* car = carObj.get();
    if (!car) return;
    const engine::Ref<CarMovement>* seen = OtherCar(other);
    CarMovement* ahead = seen ? seen->get() : nullptr;
    if (!ahead || ahead == car) return;
    car->waitingForCar = *seen;
    CarSpawner* spawner = CarSpawner::Insatnce;
    if (HoldEachOther(*car, *ahead)) return;
    car->removeOnTap = false;
    waiting = true;
    if (SaveManager::Instance->state.isSoundOn && !spawner->InQueue(car) && !ConferenceActive()) {
        if (auto* horn = car->gameObject().GetComponent<engine::AudioSource>()) horn->Play();
    }
}

void CarStopByPointCol::OnTriggerStay(engine::Collider& other) {
    // Called every step for every collider the sensor touches, most of them not cars: the
    // cheap tests go first, its own flags before the other collider is looked at.
    CarMovement* car = carObj.get();
    if (!car || inTraffic || car->removeOnTap) return;
    const engine::Ref<CarMovement>* seen = OtherCar(other);
    CarMovement* ahead = seen ? seen->get() : nullptr;
    if (!ahead || ahead == car) return;
    CarStopByPointCol* theirs = ahead->carStopper.get();
    if (theirs && theirs->inTraffic) return;
    if (car->isTurning) prevTurnOn = true;
    // In a dense queue the sensor can touch two cars ahead and alternate between them:
    // the handle it keeps for each is copied, none is made.
    if (!(car->waitingForCar == ahead)) car->waitingForCar = *seen;
    car->isTurning = false;
    car->speedToMove = 0;
    // Two cars can also come to hold each other with neither sensor seeing the other
    // arrive (one was still held by a third car, which has since left): caught here, it
    // is the jam a tap clears, not a standstill of the whole road that nothing frees.
    HoldEachOther(*car, *ahead);
}

bool CarStopByPointCol::HoldEachOther(CarMovement& car, CarMovement& ahead) {
    if (!(ahead.waitingForCar == &car) || CarSpawner::Insatnce->InQueue(&ahead)) return false;
    // The two hold each other: a jam the player can clear.
    inTraffic = waiting = true;
    if (CarStopByPointCol* theirs = ahead.carStopper.get()) theirs->inTraffic = theirs->waiting = true;
    return true;
}

void CarStopByPointCol::OnTriggerExit(engine::Collider& other) {
    if (!OtherCar(other)) return;
    inTraffic = false;
    StartRoutine(DriveOnCo());
}

engine::Routine CarStopByPointCol::DriveOnCo() {
    co_await engine::Wait(kDriveOnDelay);
    waiting = false;
    if (CarMovement* car = carObj.get()) {
        car->removeOnTap = false;
        car->moveOutTime = 0;
        if (prevTurnOn) {
            prevTurnOn = false;
            car->isTurning = true;
        }
        car->waitingForCar.reset();
        // A car waiting on the decision point for a slot stays there: driving on without
        // a slot would take it past every station, and the slot that later picks it
        // would wait for it for ever.
        CarSpawner* spawner = CarSpawner::Insatnce;
        if (car->assignToStation || !spawner->InFirstQueue(car)) car->DriveOn();
    }
    inTraffic = false;
}

void CarStopByPointCol::OnPointerUp() { PanelClosingTap(); }

}  // namespace game
