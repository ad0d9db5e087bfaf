/*
 * Serves cars at one station slot and pays for them. A car entering the trigger starts ServiceCo,
 * which fills the gauge over the station's wait time; MoveCarOut then sends the car away and adds
 * the payment to the saved state, and SetNewCar hands a waiting car to a free slot. A set carClone
 * marks a slot as taken: SetNewCar sets it, and MoveCarOut clears it before looking for the next
 * car.
 */
#include "game/stations/GasStationSlots.h"

#include <algorithm>

#include "engine/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/rendering/MeshRenderer.h"
#include "engine/rendering/ParticleSystem.h"
#include "game/economy/CoinManager.h"
#include "game/events/TaskProgress.h"
#include "game/state/SaveManager.h"
#include "game/stations/GasStationManager.h"
#include "game/stations/StationManager.h"
#include "game/stations/UpgradeStations.h"
#include "game/traffic/CarMovement.h"
#include "game/traffic/CarRoute.h"
#include "game/traffic/CarSpawner.h"
#include "game/ui/DisableAllPanels.h"
#include "game/ui/PointerOverUi.h"

namespace game {

namespace {

SaveState& State() { return SaveManager::Instance->state; }

}  // namespace

void GasStationSlots::Start() {
    engine::SetActive(filler_BG, false);
    if (coinFX) coinFX->gameObject().SetActive(false);
    if (earnCoin_T) earnCoin_T->text.clear();
    engine::SetActive(earnCoin, false);
    engine::SetActive(carWashFX, false);
}

void GasStationSlots::OnTriggerEnter(engine::Collider& other) {
    if (!IsCar(other.gameObject())) return;
    auto* entering = other.gameObject().GetComponent<CarMovement>();
    CarMovement* car = carClone.get();
    // A served car is already marked EXIT, so it cannot start another service on its way out.
    if (!entering || entering->carStation == Stations::EXIT || !car) return;
    car->speedToMove = 0;
    car->isTurning = false;
    // carStopPos holds Euler angles, not a position.
    car->transform().SetEulerAngles(carStopPos);
    engine::SetActive(car->stationIcon, false);
    StartFiller();
}

void GasStationSlots::OnPointerUpAsButton() { PanelClosingTap(); }

void GasStationSlots::StartFiller() {
    // Stops a service still under way, so that two sequences do not run for one slot.
    if (waitTimerCo) ResetFiller();
    waitTimerCo = StartRoutine(ServiceCo());
}

void GasStationSlots::ResetFiller() {
    if (filler) filler->fillAmount = 0;
    if (waitTimerCo) {
        StopRoutine(waitTimerCo);
        waitTimerCo = {};
    }
    engine::SetActive(filler_BG, false);
}

float GasStationSlots::WaitTime() {
    StationManager* station = ownStation_.Get(parentStation, [this](const StationManager& s) {
        return transform().IsChildOf(s.transform());
    });
    UpgradeStations* upgrades = ownUpgrades_.Get(station->upgradeStation, [this](const UpgradeStations& u) {
        return transform().IsChildOf(u.transform());
    });
    return upgrades->waitTime;
}

engine::Routine GasStationSlots::ServiceCo() {
    float t = 0;
    engine::SetActive(filler_BG, true);
    if (carWashFX) engine::ShowEffect(*carWashFX);
    for (;;) {
        // Read every frame, so a faster station takes effect at once.
        float w = WaitTime();
        // Tested before the division below, so a wait time of 0 finishes at once instead of
        // dividing by zero. With a wait of 3, t at 1.5 shows half full; if an upgrade then cuts
        // the wait to 1.5, the service ends on the next pass.
        if (t >= w) {
            ResetFiller();  // stops this very sequence once it yields
            MoveCarOut();
            co_return;
        }
        if (filler) filler->fillAmount = std::clamp(t / w, 0.0f, 1.0f);
        t += engine::Runtime::Current().time.deltaTime;
        co_await engine::NextFrame();
    }
}

// Adds the station's own vanity bonus to the sum over the environment items: 10 with items of 5
// and 3 gives 18. A station without a vanity entry counts 0 for its part, and so does a negative
// environment sum.
int IncomePercent(const SaveState& s, int stationIndex) {
    int stationBonus = 0;
    const auto index = static_cast<size_t>(stationIndex);
    if (stationIndex >= 0 && index < s.stationVanityDeatils.size()) stationBonus = s.stationVanityDeatils[index].incomeValue;
    int envBonus = 0;
    for (const auto& r : s.envVanityDeatils) envBonus += r.incomeValue;
    return stationBonus + std::max(envBonus, 0);
}

double GasStationSlots::EarningWithBonus(double b) const {
    const int p = IncomePercent(State(), parentStation->stationIndex);
    // At 18 percent a base of 50 becomes 59; a percentage below 1 leaves the base unchanged.
    return p >= 1 ? b + b * p / 100.0 : b;
}

void GasStationSlots::MoveCarOut() {
    engine::SetActive(carWashFX, false);
    carSlotBusy = false;
    CarMovement* car = carClone.get();
    if (car) {
        car->DriveOn();
        // Has to be checked before carStation is overwritten with EXIT below.
        if (car->carStation == Stations::carWash) {
            engine::SetActive(car->cleanFX, true);
            if (car->mesh && !car->mesh->materials.empty()) car->mesh->materials.back().color = CarSpawner::Insatnce->alpha;
        }
        car->carStation = Stations::EXIT;
        car->carSlot = StationCount::Exit;
        car->spawnPoint = SpawnPoint::Exit;
    }
    const double e = parentStation->upgradeStation->earnAmt;
    // Tasks are told the base earning, without bonus or multiplier. The payment below goes ahead
    // even if the car is gone.
    if (car) tasks::ReportServedCar(stationName, car->type, e);
    carClone.reset();
    ++carsServed;

    if (coinFX) {
        engine::ShowEffect(coinFX->gameObject());
        if (State().isSoundOn && !ConferenceActive()) coinFX->Play();
    }

    const double earned = EarningWithBonus(e);
    CoinManager* coins = CoinManager::instance;
    const double m = coins ? coins->coinMultiplier : 1.0;
    const double old = State().totalCoins;
    // With 59 earned and a multiplier of 2, totalCoins and lastDoubleCoin grow by 118, but
    // gameIncome by 59.
    State().totalCoins += earned * m;
    State().gameIncome += earned;
    State().lastDoubleCoin += earned * m;

    if (earnCoin_T) earnCoin_T->text = CoinManager::ConvertCoins(earned * m);
    engine::SetActive(earnCoin, true);
    StartRoutine(HideLabelCo());
    if (coins) coins->EarnedAt(coinFX ? coinFX->transform().position() : transform().position(), old);
    SaveManager::Instance->UpdateState();
    SetNewCar();
}

engine::Routine GasStationSlots::HideLabelCo() {
    co_await engine::Wait(kLabelSeconds);
    engine::SetActive(earnCoin, false);
}

void GasStationSlots::SetNewCar() {
    CarSpawner* spawner = CarSpawner::Insatnce;
    const auto& slots = GasStationManager::instance->unlockedSlots;
    // Goes in queue order but passes over a car whose station has no free slot, so a later car may
    // be sent first. The slot chosen can be any in the registry, not just this one.
    for (const auto& waitingRef : spawner->first_inQ) {
        CarMovement* car = waitingRef.get();
        if (!car || car->assignToStation) continue;
        auto free = std::find_if(slots.begin(), slots.end(), [&](const auto& s) {
            return s && s->stationName == car->carStation && !s->carClone;
        });
        if (free == slots.end()) continue;
        GasStationSlots& slot = **free;
        car->assignToStation = true;
        slot.carSlotBusy = true;
        slot.carClone = engine::Ref<CarMovement>(car);
        if (car->checkPoint) car->checkPoint->carWaitOnPoint = false;
        car->DriveOn();
        car->carSlot = slot.stationSlot;
        CarSpawner::Remove(spawner->carsInQueue, car);
        CarSpawner::Remove(spawner->first_inQ, car);  // ends this walk: at most one per call
        break;
    }
    // Asked for even when no waiting car found a slot.
    spawner->SpawnCar(1);
}

void GasStationSlots::RemapRefs(const engine::RefMap& m) {
    carClone.Remap(m);
    filler.Remap(m);
    filler_BG.Remap(m);
    earnCoin.Remap(m);
    earnCoin_T.Remap(m);
    coinFX.Remap(m);
    carWashFX.Remap(m);
    parentStation.Remap(m);
}

}  // namespace game
