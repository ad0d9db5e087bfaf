#include "game/traffic/CarStopByPointCol.h"

#include <cstdint>
#include <vector>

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

namespace {

// The car of every car body a sensor has met, by the body's collider, shared by all the
// sensors. In a pile of cars a sensor touches more of them than a short list of its own
// would keep, and a look-up here reads neither the other collider nor its object (each a
// cache miss a contact).
//
// A car takes its entries out as it goes (a collider goes only with its object, and with
// it the car), so every entry's car is alive and its collider the one it was found for: a
// look-up reads no handle's count either.
class CarBodies {
public:
    const engine::Ref<CarMovement>* Find(const engine::Collider* key) const {
        if (slots_.empty()) return nullptr;
        for (size_t i = Home(key);; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.key == key) return &s.car;
            if (!s.key) return nullptr;
        }
    }
    // Leaves a mark no collider matches in the car's slots, so that a search still runs
    // past them to its key; the marks go when the table is made anew.
    void Forget(const CarMovement* car) {
        for (Slot& s : slots_) {
            if (s.key && s.car.address() == car) {
                s.key = kGone;
                s.car.reset();
            }
        }
    }
    const engine::Ref<CarMovement>* Add(const engine::Collider* key, CarMovement& car) {
        if (2 * (used_ + 1) > slots_.size()) Remake();
        for (size_t i = Home(key);; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.key != key && s.key) continue;
            if (!s.key) ++used_;
            s.key = key;
            s.car = engine::Ref<CarMovement>(&car);
            return &s.car;
        }
    }

private:
    static inline const engine::Collider* const kGone = reinterpret_cast<const engine::Collider*>(uintptr_t{1});
    struct Slot {
        const engine::Collider* key = nullptr;
        engine::Ref<CarMovement> car;
    };
    size_t Home(const engine::Collider* key) const {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(key) >> 4) * 0x9E3779B97F4A7C15ull >> shift_);
    }
    // Makes the table at least four times the number of its entries.
    void Remake() {
        std::vector<Slot> old = std::move(slots_);
        size_t live = 0;
        for (const Slot& s : old) live += s.key && s.car;
        int bits = 8;
        while ((size_t{1} << bits) < 4 * (live + 1)) ++bits;
        slots_.assign(size_t{1} << bits, Slot{});
        mask_ = slots_.size() - 1;
        shift_ = 64 - bits;
        used_ = 0;
        for (Slot& s : old) {
            if (!s.key || !s.car) continue;
            size_t i = Home(s.key);
            while (slots_[i].key) i = (i + 1) & mask_;
            slots_[i] = std::move(s);
            ++used_;
        }
    }
    std::vector<Slot> slots_;
    size_t mask_ = 0, used_ = 0;
    int shift_ = 64;
};

// Never destroyed: cars may go after the statics at exit.
CarBodies& g_carBodies = *new CarBodies;

// A table entry's car, alive while it is in the table.
CarMovement* TableCar(const engine::Ref<CarMovement>& entry) { return const_cast<CarMovement*>(entry.address()); }

// A handle to the car of another collider, if it is one, or null. The handle is the
// table's, good until the next look-up: the car's own `waitingForCar` copies it instead of
// making one anew.
const engine::Ref<CarMovement>* OtherCar(engine::Collider& other) {
    if (const engine::Ref<CarMovement>* known = g_carBodies.Find(&other)) return known;
    const engine::GameObject& go = other.gameObject();
    if (!IsCar(go)) return nullptr;
    CarMovement* car = go.GetComponent<CarMovement>();
    if (!car) return nullptr;
    return g_carBodies.Add(&other, *car);
}

// As `held == live.get()` for a handle `live` whose car is alive, without reading the count
// the two share (a cache line of the other car's): a handle to a live car shares its count
// with every other handle to that car, and with none to any other car, a car gone from the
// same address included.
bool SameCar(const engine::Ref<CarMovement>& held, const engine::Ref<CarMovement>& live) {
    return !held.weak().owner_before(live.weak()) && !live.weak().owner_before(held.weak());
}

}  // namespace

void ForgetCarBodies(const CarMovement& car) { g_carBodies.Forget(&car); }

CarMovement* CarStopByPointCol::Car() {
    return ownCar_.Get(carObj, [this](const CarMovement& car) { return transform().IsChildOf(car.transform()); });
}

void CarStopByPointCol::Start() {
    if (!carObj) carObj = engine::Ref<CarMovement>(gameObject().GetComponentInParent<CarMovement>());
}

void CarStopByPointCol::Update() {
    CarMovement* car = Car();
    if (!car || !waiting_ || car->moveOutTime >= CarMovement::kReleaseAfterSeconds) return;
    // Cars with no slot yet never count held time.
    if (CarSpawner::Insatnce->InQueue(car)) return;
    car->moveOutTime += engine::Runtime::Current().time.deltaTime;
}

void CarStopByPointCol::OnTriggerEnter(engine::Collider& other) {
    CarMovement* car = carObj.get();
    if (!car) return;
    const engine::Ref<CarMovement>* seen = OtherCar(other);
    CarMovement* ahead = seen ? TableCar(*seen) : nullptr;
    if (!ahead || ahead == car) return;
    car->waitingForCar = *seen;
    CarSpawner* spawner = CarSpawner::Insatnce;
    if (HoldEachOther(*car, *ahead)) return;
    car->removeOnTap = false;
    SetWaiting(true);
    if (SaveManager::Instance->state.isSoundOn && !spawner->InQueue(car) && !ConferenceActive()) {
        if (auto* horn = car->gameObject().GetComponent<engine::AudioSource>()) horn->Play();
    }
}

void CarStopByPointCol::OnTriggerStay(engine::Collider& other) {
    // Called every step for every collider the sensor touches, most of them not cars: the
    // cheap tests go first, its own flags before the other collider is looked at.
    CarMovement* car = Car();
    if (!car || inTraffic || car->removeOnTap) return;
    const engine::Ref<CarMovement>* seen = OtherCar(other);
    CarMovement* ahead = seen ? TableCar(*seen) : nullptr;
    if (!ahead || ahead == car) return;
    CarStopByPointCol* theirs = ahead->Stopper();
    if (theirs && theirs->inTraffic) return;
    if (car->isTurning) prevTurnOn = true;
    // In a dense queue the sensor can touch two cars ahead and alternate between them:
    // the handle it keeps for each is copied, none is made.
    if (!SameCar(car->waitingForCar, *seen)) car->waitingForCar = *seen;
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
    inTraffic = true;
    SetWaiting(true);
    if (CarStopByPointCol* theirs = ahead.Stopper()) {
        theirs->inTraffic = true;
        theirs->SetWaiting(true);
    }
    return true;
}

void CarStopByPointCol::OnTriggerExit(engine::Collider& other) {
    if (!OtherCar(other)) return;
    inTraffic = false;
    StartRoutine(DriveOnCo());
}

engine::Routine CarStopByPointCol::DriveOnCo() {
    co_await engine::Wait(kDriveOnDelay);
    SetWaiting(false);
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
