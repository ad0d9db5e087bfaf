#include <cmath>

#include "game/SiteFixture.h"
#include "engine/physics/Rigidbody.h"
#include "game/traffic/CarMovement.h"

using game::Stations;
using game::StationCount;

namespace {
// Just south of the decision point, in the left lane, heading north.
constexpr glm::vec3 kBeforeDecision{-5.25f, 0, -20};
}  // namespace

TEST_F(SiteFixture, AtTheDecisionPointACarTakesTheFirstFreeSlotOfItsKind) {
    OpenGame();
    auto& a = PlaceCar(kBeforeDecision, 0, Stations::petrolPump, true);
    ASSERT_TRUE(RunUntil([&] { return a.assignToStation; }, 3));
    EXPECT_EQ(slot(0, 0).carClone.get(), &a);
    EXPECT_EQ(a.carSlot, StationCount::p1);
    EXPECT_FALSE(spawner().InQueue(&a));

    auto& b = PlaceCar(kBeforeDecision, 0, Stations::petrolPump, true);
    ASSERT_TRUE(RunUntil([&] { return b.assignToStation; }, 3));
    EXPECT_EQ(slot(0, 1).carClone.get(), &b) << "the first slot is busy: the next one of the kind";
    EXPECT_EQ(b.carSlot, StationCount::p2);

    auto& c = PlaceCar(kBeforeDecision + glm::vec3(3.5f, 0, 0), 0, Stations::petrolPump, true);
    ASSERT_TRUE(RunUntil([&] { return c.speedToMove == 0 && decisionPoint().carWaitOnPoint; }, 3));
    EXPECT_TRUE(spawner().InFirstQueue(&c)) << "every petrol slot is busy: it waits on the point";
    EXPECT_TRUE(spawner().InQueue(&c));
}

TEST_F(SiteFixture, ACarLeavingForTheExitPassesTheDecisionPoint) {
    OpenGame();
    auto& car = PlaceCar(kBeforeDecision, 0, Stations::EXIT);
    car.carSlot = StationCount::Exit;
    car.spawnPoint = game::SpawnPoint::Exit;
    Run(2.0);
    EXPECT_FALSE(car.assignToStation);
    EXPECT_FALSE(spawner().InFirstQueue(&car));
    EXPECT_GT(car.transform().position().z, -10) << "it drove on";
}

TEST_F(SiteFixture, ATurnEndsSnappedOnItsHeadingBackAtCruisingSpeed) {
    OpenGame();
    auto& car = PlaceCar(kBeforeDecision, 0, Stations::petrolPump, true);
    bool turned = false;
    float slowest = 100;
    ASSERT_TRUE(RunUntil([&] {
        if (car.isTurning) {
            turned = true;
            slowest = std::min(slowest, car.speedToMove);
        }
        return turned && !car.isTurning;
    }, 10));
    EXPECT_FLOAT_EQ(slowest, game::CarMovement::kTurnSpeed);
    EXPECT_NEAR(car.transform().eulerAngles().y, 90.0f, 1e-3f);
    EXPECT_FLOAT_EQ(car.speedToMove, 7.0f);
    EXPECT_FALSE(car.currentCheckpoint);
}

TEST_F(SiteFixture, EveryLaneAndSlotLeadsItsCarIntoItsSlot) {
    // The layout must bring a car from either lane to each slot of the first station.
    for (int lane = 0; lane < 2; ++lane) {
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE("lane " + std::to_string(lane) + " slot " + std::to_string(k));
            rt.reset();
            rt = std::make_unique<engine::Runtime>();
            OpenGame();
            if (k == 1) slot(0, 0).carSlotBusy = true;  // leave only the second pump free
            auto& car = PlaceCar({lane == 0 ? -5.25f : -1.75f, 0, -20}, 0, Stations::petrolPump, true);
            car.spawnPoint = static_cast<game::SpawnPoint>(lane);
            ASSERT_TRUE(RunUntil([&] { return slot(0, k).waitTimerCo.id != 0; }, 12)) << "never reached its slot";
            glm::vec3 p = car.transform().position();
            EXPECT_NEAR(p.z, slot(0, k).transform().position().z, 0.6f) << "parked in its row";
            EXPECT_NEAR(car.transform().eulerAngles().y, 90.0f, 1e-3f);
        }
    }
}

TEST_F(SiteFixture, AJamIsReleasedByATapOnlyAfterFiveSecondsOfHeldTime) {
    OpenGame();
    // Two stopped cars nose to nose on the forecourt, both with a slot: each holds the other.
    auto& a = PlaceCar({2, 0, -6}, 90);
    auto& b = PlaceCar({7.2f, 0, -6}, 270);
    Frame();
    a.speedToMove = b.speedToMove = 0;
    ASSERT_TRUE(a.carStopper->inTraffic && b.carStopper->inTraffic);
    Run(1.0);
    EXPECT_EQ(a.speedToMove, 0) << "a jam does not move by itself";
    EXPECT_LT(a.moveOutTime, 5);

    Tap(a);
    EXPECT_EQ(haptics.pulses, 1) << "a tap before five seconds only vibrates";
    EXPECT_FALSE(a.removeOnTap);
    EXPECT_EQ(a.speedToMove, 0);

    Run(4.5);
    EXPECT_GE(a.moveOutTime, 5);
    Tap(a);
    EXPECT_TRUE(a.removeOnTap);
    EXPECT_FLOAT_EQ(a.speedToMove, 7.0f);
    EXPECT_LT(b.moveOutTime, 2 * kFrame) << "the other car starts counting again";
    EXPECT_FALSE(b.carStopper->inTraffic);
    float x = a.transform().position().x;
    Run(0.5);
    EXPECT_GT(a.transform().position().x, x + 2) << "it drives on through the jam";
}

TEST_F(SiteFixture, TwoCarsThatCameToHoldEachOtherUnseenStillMakeAJamATapClears) {
    OpenGame();
    auto& a = PlaceCar({2, 0, -6}, 90);
    auto& b = PlaceCar({7.2f, 0, -6}, 270);
    Frame();
    a.speedToMove = b.speedToMove = 0;
    // As a long run left them once a third car had left a's sensor: each holds the other,
    // a's sensor no longer waiting, neither flagged.
    a.carStopper->SetWaiting(false);
    a.carStopper->inTraffic = false;
    b.carStopper->inTraffic = false;
    Run(5.5);
    ASSERT_TRUE(a.carStopper->inTraffic && b.carStopper->inTraffic) << "the road would stand still for good";
    Tap(a);
    EXPECT_TRUE(a.removeOnTap);
    EXPECT_FLOAT_EQ(a.speedToMove, 7.0f);
}

TEST_F(SiteFixture, QueuedCarsNeverCountHeldTimeNorHonk) {
    OpenGame();
    auto& front = PlaceCar({-5.25f, 0, -30}, 0, Stations::petrolPump, true);
    front.carSpeed = 0;  // stalled
    auto& back = PlaceCar({-5.25f, 0, -36}, 0, Stations::petrolPump, true);
    Run(8);
    EXPECT_TRUE(back.carStopper->waiting());
    EXPECT_EQ(back.speedToMove, 0);
    EXPECT_EQ(back.moveOutTime, 0);
    auto* horn = back.gameObject().GetComponent<engine::AudioSource>();
    EXPECT_EQ(horn->playCount(), 0);
    Tap(back);
    EXPECT_FALSE(back.removeOnTap);
}

TEST_F(SiteFixture, ACarDestroyedWhileAnotherIsHeldBehindItLeavesNoDanglingHold) {
    OpenGame();
    auto& front = PlaceCar({2, 0, -6}, 90);
    front.carSpeed = 0;
    auto& back = PlaceCar({-3.2f, 0, -6}, 90);
    ASSERT_TRUE(RunUntil([&] { return back.speedToMove == 0 && back.waitingForCar; }, 3));
    spawner().first_inQ.emplace_back(&front);
    rt->Destroy(front.gameObject());
    Frame();
    EXPECT_FALSE(back.waitingForCar) << "the hold reads empty once its car is gone";
    EXPECT_FALSE(spawner().first_inQ.front());
    Run(1.2);
    EXPECT_FLOAT_EQ(back.speedToMove, 7.0f) << "a second after the car left the sensor it drives on";
}

TEST_F(SiteFixture, ACarWaitingForASlotStaysOnTheDecisionPointWhenTheCarInFrontMovesOff) {
    OpenGame();
    slot(0, 0).carSlotBusy = slot(0, 1).carSlotBusy = true;
    slot(0, 0).carClone = slot(0, 1).carClone = engine::Ref<game::CarMovement>(&PlaceCar({30, 0, 30}, 0));
    auto& waiting = PlaceCar(kBeforeDecision, 0, Stations::petrolPump, true);
    ASSERT_TRUE(RunUntil([&] { return spawner().InFirstQueue(&waiting); }, 3));
    glm::vec3 at = waiting.transform().position();
    // A car crossing just in front of it, then gone.
    auto& crossing = PlaceCar(at + glm::vec3(0, 0, 3.2f), 90);
    crossing.carSpeed = 0;
    Run(0.5);
    rt->Destroy(crossing.gameObject());
    Run(2.0);
    EXPECT_EQ(waiting.speedToMove, 0);
    EXPECT_NEAR(glm::distance(waiting.transform().position(), at), 0.0f, 0.2f) << "it must not leave without a slot";
    // Once a pump frees up, it is picked and drives on.
    slot(0, 0).carClone.reset();
    slot(0, 0).carSlotBusy = false;
    slot(0, 0).SetNewCar();
    EXPECT_TRUE(waiting.assignToStation);
    EXPECT_FLOAT_EQ(waiting.speedToMove, 7.0f);
}

// Cars are known by "Car_" anywhere in the name, as the spawner names them.
TEST(CarNames, ACarIsKnownByItsMarkAnywhereInTheName) {
    const std::pair<const char*, bool> cases[] = {
        {"Car_Sedan_12", true}, {"Car_", true},     {"xCar_y", true}, {"CaCar_", true},  {"Sensor", false},
        {"Car", false},         {"car_Sedan", false}, {"Ca r_", false}, {"", false},      {"DecisionPoint", false},
    };
    for (const auto& [name, car] : cases) EXPECT_EQ(game::IsCar(engine::GameObject(name)), car) << name;
}

TEST_F(SiteFixture, ASensorHoldsForEachNewCarAheadOfTheHundredsThatComeAndGo) {
    // A run sends thousands of cars past each other, and a new car's body mostly takes the
    // memory of one just destroyed (glibc gives it back every time here): each car put ahead is the one the
    // sensor holds for, never read as the car gone.
    OpenGame();
    auto& back = PlaceCar({-3.2f, 0, -6}, 90);
    back.carSpeed = 0;  // it stays where it is when let go
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE("car ahead " + std::to_string(i));
        auto& front = PlaceCar({0.5f, 0, -6}, 90);
        front.carSpeed = 0;
        ASSERT_TRUE(RunUntil([&] { return back.waitingForCar == &front; }, 1));
        rt->Destroy(front.gameObject());
        Frame();
        ASSERT_FALSE(back.waitingForCar);
    }
}

// A car drives along its heading at its speed whenever and however it is turned, a turn given
// from outside included, and again when turned back to a heading it had before.
TEST_F(SiteFixture, ACarDrivesAlongItsHeadingWhateverTurnsIt) {
    OpenGame();
    auto& car = PlaceCar({60, 0, 60}, 0);  // off the road: nothing holds or turns it there
    engine::Rigidbody* body = car.rb.get();
    ASSERT_TRUE(body);
    for (float heading : {0.0f, 90.0f, 90.0f, -45.0f, 180.0f, 0.0f}) {
        car.transform().SetRotation(engine::QuatFromEuler({0, heading, 0}));
        Run(0.1);
        ASSERT_GT(car.speedToMove, 0.0f) << heading;
        const glm::vec3 want = car.transform().forward() * car.speedToMove;
        EXPECT_EQ(body->velocity, want) << "heading " << heading;
    }
}

// While its sensor touches the car ahead, a held car names that car as the one it waits for,
// whatever its handle named before: another car, or one gone since.
TEST_F(SiteFixture, AHeldCarNamesTheCarItsSensorTouches) {
    OpenGame();
    auto& back = PlaceCar({-3.2f, 0, -6}, 90);
    auto& front = PlaceCar({0.5f, 0, -6}, 90);
    back.carSpeed = front.carSpeed = 0;
    ASSERT_TRUE(RunUntil([&] { return back.waitingForCar == &front; }, 1));
    auto& other = PlaceCar({60, 0, 60}, 0);
    back.waitingForCar = engine::Ref<game::CarMovement>(&other);
    Run(0.1);
    EXPECT_TRUE(back.waitingForCar == &front) << "after another car";
    auto& gone = PlaceCar({60, 0, 80}, 0);
    back.waitingForCar = engine::Ref<game::CarMovement>(&gone);
    rt->Destroy(gone.gameObject());
    Run(0.1);
    EXPECT_TRUE(back.waitingForCar == &front) << "after a car gone";
}
