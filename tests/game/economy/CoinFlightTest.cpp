#include <algorithm>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/PressSquash.h"
#include "game/SiteFixture.h"
#include "game/economy/CoinFlyer.h"
#include "game/economy/CoinManager.h"
#include "game/ui/InGameGUI.h"

using game::CoinManager;

namespace {

struct CoinFlightTest : SiteFixture {
    CoinManager& coins() { return *CoinManager::instance; }
    game::CoinFlyer& flyer() { return *coins().coinFlyer; }
    std::string shown() { return coins().coinT->text; }
    int served() {
        int n = 0;
        for (int k = 0; k < 2; ++k) n += slot(0, k).carsServed;
        return n;
    }
    int picturesShown() {
        int n = 0;
        for (const auto& p : flyer().pool) n += p->gameObject().activeSelf() ? 1 : 0;
        return n;
    }
    // Frames until the next payment; true when one came.
    bool UntilPaid(double maxSeconds = 30) {
        const int before = served();
        return RunUntil([&] { return served() > before; }, maxSeconds);
    }
};

}  // namespace

// Money is banked as the car pays; the counter shows it as the coins land, one share at a
// time, and ends on the exact total.
TEST_F(CoinFlightTest, TheCounterTicksUpAsTheCoinsLandAndEndsOnTheTotal) {
    OpenGame();
    ASSERT_TRUE(UntilPaid());
    const double total = state().totalCoins;
    ASSERT_GT(total, 0);
    EXPECT_EQ(flyer().flying(), static_cast<size_t>(flyer().perPayment)) << "a few coins per payment";
    EXPECT_EQ(picturesShown(), flyer().perPayment);
    EXPECT_DOUBLE_EQ(coins().coinsInFlight, total) << "banked, not yet on the counter";
    EXPECT_EQ(shown(), "0");

    // Every frame until they are all in: never down, never past the bank, at least one
    // step between nothing and everything.
    std::vector<double> seen;
    ASSERT_TRUE(RunUntil([&] {
        seen.push_back(std::stod(shown()));
        return flyer().flying() == 0;
    }, 2));
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](double v) { return v > 0 && v < total; })) << "ticks, not a jump";
    EXPECT_EQ(coins().coinsInFlight, 0.0);
    EXPECT_EQ(shown(), CoinManager::ConvertCoins(state().totalCoins));
    EXPECT_EQ(picturesShown(), 0);
}

// Many payments later: every car's ten coins banked and shown, and the pool of pictures is
// all there is of the flights.
TEST_F(CoinFlightTest, FlightsChangeNoMoneyAndLeaveNothingBehind) {
    OpenGame();
    const size_t pictures = flyer().pool.size();
    const int children = flyer().transform().childCount();
    size_t most = 0;
    const double until = rt->time.time + 90;
    ASSERT_TRUE(RunUntil([&] {
        most = std::max(most, flyer().flying());
        return rt->time.time >= until && flyer().flying() == 0;
    }, 92));
    EXPECT_GT(served(), 10);
    EXPECT_EQ(state().totalCoins, 10.0 * served()) << "the money is the cars' pay, no more, no less";
    EXPECT_EQ(shown(), CoinManager::ConvertCoins(state().totalCoins));
    EXPECT_EQ(coins().coinsInFlight, 0.0);
    EXPECT_EQ(picturesShown(), 0);
    EXPECT_EQ(flyer().pool.size(), pictures);
    EXPECT_EQ(flyer().transform().childCount(), children);
    EXPECT_EQ(most, static_cast<size_t>(flyer().perPayment));
}

// More payments at once than the pool has pictures for: those it cannot fly count up as
// before, and the counter still ends on the bank.
TEST_F(CoinFlightTest, ARushOfPaymentsOutrunsThePoolAndStillEndsOnTheTotal) {
    OpenGame();
    const glm::vec3 at = slot(0, 0).coinFX->transform().position();
    const size_t per = static_cast<size_t>(flyer().perPayment);
    int flew = 0;
    for (int i = 0; i < 10; ++i) {
        const double old = state().totalCoins;
        state().totalCoins += 7;
        const size_t before = flyer().flying();
        coins().EarnedAt(at, old);
        if (flyer().flying() > before) ++flew;
        EXPECT_LE(flyer().flying(), flyer().pool.size());
        Frame();
    }
    EXPECT_EQ(flew, static_cast<int>((flyer().pool.size() + per - 1) / per)) << "until the pool ran out";
    ASSERT_TRUE(RunUntil([&] { return flyer().flying() == 0; }, 2));
    Run(CoinManager::kCountUpSeconds);
    EXPECT_EQ(coins().coinsInFlight, 0.0);
    EXPECT_EQ(shown(), CoinManager::ConvertCoins(state().totalCoins));
    EXPECT_EQ(picturesShown(), 0);
}

TEST_F(CoinFlightTest, APaymentOutOfViewCountsUpWithNoFlight) {
    OpenGame();
    // Turned to look away from the site.
    engine::Camera::main()->transform().SetEulerAngles({-60, 0, 0});
    ASSERT_TRUE(UntilPaid());
    EXPECT_EQ(flyer().flying(), 0u);
    EXPECT_EQ(coins().coinsInFlight, 0.0);
    Run(CoinManager::kCountUpSeconds + 0.05);
    EXPECT_EQ(shown(), CoinManager::ConvertCoins(state().totalCoins));
}

TEST_F(CoinFlightTest, HidingTheHudLandsTheCoinsAtOnce) {
    OpenGame();
    ASSERT_TRUE(UntilPaid());
    ASSERT_GT(flyer().flying(), 0u);
    engine::SetActive(game::InGameGUI::instance->inGameGo, false);
    EXPECT_EQ(flyer().flying(), 0u);
    EXPECT_EQ(coins().coinsInFlight, 0.0);
    EXPECT_EQ(shown(), CoinManager::ConvertCoins(state().totalCoins));
    engine::SetActive(game::InGameGUI::instance->inGameGo, true);
    Frame();
    EXPECT_EQ(picturesShown(), 0);
}

TEST_F(CoinFlightTest, TheCounterPulsesAsCoinsLandAndSettlesAtItsSize) {
    OpenGame();
    engine::Transform& icon = coins().coinIcon->transform();
    const glm::vec3 rest = icon.localScale();
    ASSERT_TRUE(UntilPaid());
    float biggest = 0;
    ASSERT_TRUE(RunUntil([&] {
        biggest = std::max(biggest, icon.localScale().x);
        return flyer().flying() == 0;
    }, 2));
    EXPECT_GT(biggest, rest.x * 1.1f);
    Run(0.5);
    EXPECT_EQ(icon.localScale(), rest);
}
