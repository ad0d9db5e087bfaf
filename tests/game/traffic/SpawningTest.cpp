#include "engine/rendering/MeshRenderer.h"
#include "engine/rendering/SpriteRenderer.h"
#include "game/SiteFixture.h"

using game::Stations;

TEST_F(SiteFixture, NewGameSendsTheFirstCarAfterOneSecondAndTheNextTwoAndAHalfLater) {
    OpenGame();
    const double opened = rt->time.time;
    double first = -1, second = -1;
    ASSERT_TRUE(RunUntil([&] {
        if (first < 0 && spawner().carsMade() == 1) first = rt->time.time - opened;
        if (second < 0 && spawner().carsMade() == 2) second = rt->time.time - opened;
        return second >= 0;
    }, 10));
    EXPECT_NEAR(first, 1.0, 2 * kFrame);
    EXPECT_NEAR(second - first, 2.5, 2 * kFrame);
    for (game::CarMovement* car : game::CarMovement::InPlay()) {
        EXPECT_EQ(car->carStation, Stations::petrolPump) << "a new game has only the petrol pump";
        EXPECT_NE(car->gameObject().name.find("Car_"), std::string::npos);
    }
}

TEST_F(SiteFixture, SpawnPointsAreUsedInTurnAcrossRuns) {
    OpenGame();
    spawner().SpawnCar(2);  // a second run interleaves with the first
    std::vector<int> lanes;
    size_t seen = 0;
    ASSERT_TRUE(RunUntil([&] {
        const auto& cars = game::CarMovement::InPlay();
        // New cars join the end of the live list.
        for (; seen < cars.size(); ++seen) lanes.push_back(static_cast<int>(cars[seen]->spawnPoint));
        return lanes.size() >= 4;
    }, 10));
    for (size_t i = 1; i < lanes.size(); ++i) EXPECT_NE(lanes[i], lanes[i - 1]) << "car " << i;
}

TEST_F(SiteFixture, CarsBoundForTheWashShowTheirDirtAndTheOthersDoNot) {
    savedGame = [](game::SaveState& s) {
        s.stationsUnlocked = {0, 1};
        s.starCount = 1;
    };
    OpenGame();
    ASSERT_EQ(spawner().unlockedStations, (std::vector<std::string>{"petrolPump", "carWash"}));
    spawner().SpawnCar(12);
    Run(1 + 12 * 2.5);
    int wash = 0, petrol = 0;
    for (game::CarMovement* car : game::CarMovement::InPlay()) {
        if (car->carStation == Stations::EXIT) continue;
        glm::vec4 dirt = car->mesh->materials.back().color;
        bool bound = car->carStation == Stations::carWash;
        EXPECT_EQ(dirt, bound ? spawner().noAlpha : spawner().alpha);
        EXPECT_EQ(car->stationIcon->GetComponent<engine::SpriteRenderer>()->sprite,
                  bound ? station(1).stationIcon : station(0).stationIcon);
        (bound ? wash : petrol)++;
    }
    EXPECT_GT(wash, 0);
    EXPECT_GT(petrol, 0);
}

TEST_F(SiteFixture, AddNewCarRaisesTheCountForGoodAndSaves) {
    OpenGame();
    spawner().AddNewCar(3);
    EXPECT_EQ(state().CarsToSpawn, 5);
    EXPECT_EQ(game::SaveHelper::Deserialize(store.values["RoadsideSave"])->CarsToSpawn, 5);
}

// The station icon over a car faces away from the camera, square on, whenever it is shown:
// also when it is shown again after the car turned while it was hidden.
TEST_F(SiteFixture, AStationIconShownAgainFacesAwayFromTheCamera) {
    OpenGame();
    game::CarMovement& car = PlaceCar({-3.2f, 0, -6}, 90);
    car.carSpeed = 0;
    Frame();  // its start hides the icon
    engine::GameObject& icon = *car.stationIcon;
    auto facesAway = [&] {
        const glm::vec3 at = icon.transform.position(), eye = engine::Camera::main()->transform().position();
        return glm::dot(icon.transform.forward(), glm::normalize(at - eye)) > 0.9999f;
    };
    for (float heading : {90.0f, 200.0f, 330.0f}) {
        SCOPED_TRACE(heading);
        ASSERT_FALSE(icon.activeSelf());
        car.transform().SetRotation(engine::QuatFromEuler({0, heading, 0}));
        Frame();
        icon.SetActive(true);
        Frame();
        EXPECT_TRUE(facesAway());
        icon.SetActive(false);
        Frame();
    }
}

// A car is in the queue of cars with no slot from the moment it is put in until it is taken
// out, however the queue changes around it, and so on again: the answer is kept on the car
// only as long as the queue stands as it was.
TEST_F(SiteFixture, ACarIsQueuedExactlyWhileTheQueueHoldsIt) {
    OpenGame();
    game::CarQueue& waiting = spawner().carsInQueue;
    auto& a = PlaceCar({60, 0, 60}, 0);
    auto& b = PlaceCar({60, 0, 80}, 0);
    auto queued = [&] { return std::string(spawner().InQueue(&a) ? "a" : "") + (spawner().InQueue(&b) ? "b" : ""); };
    EXPECT_EQ(queued(), "");
    waiting.emplace_back(&a);
    EXPECT_EQ(queued(), "a");
    waiting.emplace_back(&b);
    EXPECT_EQ(queued(), "ab");
    game::CarSpawner::Remove(waiting, &a);
    EXPECT_EQ(queued(), "b");
    const game::CarQueue kept = waiting;
    waiting = {};
    EXPECT_EQ(queued(), "");
    waiting = kept;
    EXPECT_EQ(queued(), "b") << "given back as it was";
    waiting.emplace_back(&a);
    EXPECT_EQ(queued(), "ab") << "put back in";
    // A car gone leaves a handle that reads empty; the car made next, often where it was,
    // is not taken for it.
    rt->Destroy(a.gameObject());
    Frame();
    auto& c = PlaceCar({60, 0, 100}, 0);
    EXPECT_FALSE(spawner().InQueue(&c));
    EXPECT_TRUE(spawner().InQueue(&b));
}
