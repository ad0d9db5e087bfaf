/*
 * Plays the game site frame by frame and checks what surrounds a service at a slot: how long it
 * lasts, what it pays, how the car looks afterwards and which waiting car is called next. Tests
 * that need earlier progress fill savedGame before OpenGame; the others start from a new game.
 * They then step frames until waitTimerCo shows a service running or carsServed shows it finished,
 * and read the slot, the live state and the stored save.
 */
#include "engine/rendering/MeshRenderer.h"
#include "game/SiteFixture.h"
#include "game/economy/CoinManager.h"

using game::Stations;

namespace {
struct ServiceTest : SiteFixture {
    // Runs until the first car has been served and returns how long its service took.
    double ServeFirstCar() {
        // A start of -1 means no service has been seen yet, so the time is taken once, on the
        // first frame the timer runs. Unscaled time keeps the result in real seconds when a test
        // raises timeScale. The check is an EXPECT because an ASSERT cannot be used in a function
        // that returns a value.
        double startedAt = -1;
        EXPECT_TRUE(RunUntil([&] {
            if (startedAt < 0 && slot(0, 0).waitTimerCo) startedAt = rt->time.unscaledTime;
            return slot(0, 0).carsServed > 0;
        }, 30));
        return rt->time.unscaledTime - startedAt;
    }
};
}  // namespace

TEST_F(ServiceTest, IncomeBonusesRaiseThePaymentAndTheBoostDoublesIt) {
    savedGame = [this](game::SaveState& s) {
        s.stationVanityDeatils.resize(5);
        // The bonuses add up before they are applied: 5 from the station and 10 + 5 from the
        // environment make 20 percent, so the base 10 becomes 12 and the boost pays 24. gameIncome
        // holds the 12 from before doubling.
        s.stationVanityDeatils[0].incomeValue = 5;
        s.envVanityDeatils = {{0, 0, 0, 0, 10}, {0, 0, 0, 0, 5}};
        // A double-coins boost bought just before.
        s.doubleCoinsStartTicks = clock.NowTicks();
        s.doubleCoinsEndTicks = s.doubleCoinsStartTicks + 180 * platform::kTicksPerSecond;
        s.timer = 180;
    };
    OpenGame();
    ASSERT_EQ(game::CoinManager::instance->coinMultiplier, 2);
    ASSERT_EQ(station(0).upgradeStation->earnAmt, 10);
    ServeFirstCar();
    EXPECT_DOUBLE_EQ(state().totalCoins, 24);
    EXPECT_DOUBLE_EQ(state().gameIncome, 12);
    EXPECT_DOUBLE_EQ(state().lastDoubleCoin, 24);
    EXPECT_EQ(slot(0, 0).earnCoin_T->text, "24");
    EXPECT_TRUE(slot(0, 0).earnCoin->activeSelf());
    EXPECT_DOUBLE_EQ(game::SaveHelper::Deserialize(store.values["RoadsideSave"])->totalCoins, 24) << "saved";
    Run(1.3);
    EXPECT_FALSE(slot(0, 0).earnCoin->activeSelf()) << "the label goes after 1.2 s";
}

TEST_F(ServiceTest, NegativeEnvironmentBonusesCountAsNothing) {
    savedGame = [](game::SaveState& s) {
        s.stationVanityDeatils.resize(5);
        s.stationVanityDeatils[0].incomeValue = 10;
        // Summed plainly, 10 - 20 would pay 9. The expected 11 is the base 10 plus the station's
        // own 10 percent.
        s.envVanityDeatils = {{0, 0, 0, 0, -20}};
    };
    OpenGame();
    ServeFirstCar();
    EXPECT_DOUBLE_EQ(state().totalCoins, 11);
}

TEST_F(ServiceTest, AThreeSecondServiceUnderTheSpeedBoostTakesAboutOneSevenSix) {
    OpenGame();
    rt->time.timeScale = 1.7f;
    // 3 / 1.7 is about 1.76 real seconds. The tolerance is two frames because the start and the
    // end are both noticed only between frames.
    EXPECT_NEAR(ServeFirstCar(), 3.0 / 1.7, 2 * kFrame);
}

TEST_F(ServiceTest, AWashedCarLeavesCleanWithItsSparkle) {
    savedGame = [](game::SaveState& s) {
        s.stationsUnlocked = {1};
        s.starCount = 1;
    };
    OpenGame();
    ASSERT_EQ(spawner().unlockedStations, (std::vector<std::string>{"carWash"}));
    game::GasStationSlots& wash = slot(1, 0);
    game::CarMovement* car = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        car = wash.carClone.get();
        // A slot holds its car from the moment it is assigned, while the car is still driving up,
        // so the timer is needed too to know that the wash has begun.
        return car && wash.waitTimerCo;
    }, 20));
    EXPECT_EQ(car->mesh->materials.back().color, spawner().noAlpha);
    engine::Ref<game::CarMovement> served(car);
    ASSERT_TRUE(RunUntil([&] { return wash.carsServed == 1; }, 10));
    EXPECT_EQ(served->mesh->materials.back().color, spawner().alpha);
    EXPECT_TRUE(served->cleanFX->activeSelf());
    EXPECT_EQ(served->carStation, Stations::EXIT);
}

TEST_F(ServiceTest, AFreedSlotPicksTheFirstWaitingCarOfItsKind) {
    OpenGame();
    Run(3.6);  // past the new game's two cars, which are still far down the road
    auto& washCar = PlaceCar({-5.25f, 0, -40}, 0, Stations::carWash, true);
    auto& petrolCar = PlaceCar({-1.75f, 0, -40}, 0, Stations::petrolPump, true);
    // The wash car stands first on purpose: the petrol slot must skip it and leave it queued, not
    // simply take the front car.
    spawner().first_inQ = {engine::Ref<game::CarMovement>(&washCar), engine::Ref<game::CarMovement>(&petrolCar)};
    // The opening cars are made at 1 s and 3.5 s, so after the 3.6 s run above they no longer
    // change this count.
    int made = spawner().carsMade();
    slot(0, 0).SetNewCar();
    EXPECT_EQ(slot(0, 0).carClone.get(), &petrolCar);
    EXPECT_TRUE(petrolCar.assignToStation);
    EXPECT_FALSE(washCar.assignToStation);
    EXPECT_TRUE(spawner().InFirstQueue(&washCar));
    EXPECT_FALSE(spawner().InFirstQueue(&petrolCar));
    Run(1.05);
    EXPECT_EQ(spawner().carsMade(), made + 1) << "one new car per release";
}

TEST_F(ServiceTest, TheLoopRunsOnItsOwnAndEveryReleaseSaves) {
    OpenGame();
    Run(120);
    int served = slot(0, 0).carsServed + slot(0, 1).carsServed;
    EXPECT_GT(served, 10);
    EXPECT_EQ(state().totalCoins, 10.0 * served);
    EXPECT_LE(game::CarMovement::InPlay().size(), 6u) << "cars in play stay about constant";
    EXPECT_EQ(game::SaveHelper::Deserialize(store.values["RoadsideSave"])->totalCoins, state().totalCoins);
}

// A service lasts the wait of the station its slot answers to, as that station's upgrades
// give it, read every frame: pointing the slot at another station, or the station at other
// upgrades, in the middle of a service takes effect at once.
TEST_F(ServiceTest, AServiceFollowsTheStationAndUpgradesItAnswersTo) {
    OpenGame();
    game::GasStationSlots& s = slot(0, 0);
    // Both references are taken before anything is repointed, so own still means the first
    // station's original upgrades in the second case.
    game::UpgradeStations& own = *station(0).upgradeStation;
    game::UpgradeStations& other = *station(1).upgradeStation;
    ASSERT_NE(&own, &other);
    // The game sets the waits again as it goes: they are set for the test just before use.
    auto serves = [&](auto&& change) {
        const int before = s.carsServed;
        if (!RunUntil([&] { return static_cast<bool>(s.waitTimerCo); }, 60)) {
            ADD_FAILURE() << "no service began";
            return false;
        }
        own.waitTime = 1000;
        Run(1);
        if (s.carsServed != before) {
            ADD_FAILURE() << "the thousand-second wait did not hold";
            return false;
        }
        // A second of service has already passed, so a wait of zero is over as soon as the slot
        // reads it through the changed link.
        other.waitTime = 0;
        change();
        Frame();
        Frame();
        return s.carsServed == before + 1;
    };
    EXPECT_TRUE(serves([&] { s.parentStation = engine::Ref<game::StationManager>(station(1)); })) << "another station";
    // The slot goes back to its own station first, so that the second case can pass only through
    // the changed upgradeStation.
    s.parentStation = engine::Ref<game::StationManager>(station(0));
    EXPECT_TRUE(serves([&] { station(0).upgradeStation = engine::Ref<game::UpgradeStations>(other); })) << "other upgrades";
}
