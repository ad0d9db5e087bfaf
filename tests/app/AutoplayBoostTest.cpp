// The autoplay player spends diamonds on boosts as a player who counts does: the speed-up
// and double coins together, or one that adds to the other running, never one alone.
#include <gtest/gtest.h>

#include "app/Autoplay.h"
#include "game/ProgressionFixture.h"
#include "game/economy/CoinManager.h"
#include "game/scene/Content.h"
#include "platform/Ticks.h"

namespace {

using platform::kTicksPerSecond;

const int64_t kNoon = platform::TicksFromCivil(2026, 1, 1, 12, 0, 0);

enum class Running { None, DoubleCoins, TimeSpeed };

struct AutoplayBoostTest : ProgressionFixture {
    app::AutoplayBot bot;

    void OpenWith(double diamonds, Running running) {
        const size_t items = game::LoadContent("envitems")["items"].size();
        savedGame = [=](game::SaveState& s) {
            s.totalDiamonds = diamonds;
            // Every decoration bought, so that the diamonds are left for boosts.
            for (size_t i = 0; i < items; ++i) s.buyItemIndex.push_back(static_cast<int>(i));
            if (running == Running::DoubleCoins) {
                s.doubleCoinsStartTicks = kNoon;
                s.doubleCoinsEndTicks = kNoon + 180 * kTicksPerSecond;
                s.timer = 180;
            } else if (running == Running::TimeSpeed) {
                s.time2xStartTicks = kNoon;
                s.time2xEndTicks = kNoon + 180 * kTicksPerSecond;
                s.time2xTimer = 180;
            }
        };
        clock.SetTicks(kNoon);
        OpenGame();
    }
    void Play(double seconds) {
        const double until = rt->time.unscaledTime + seconds;
        while (rt->time.unscaledTime < until) {
            bot.BeforeFrame(*rt);
            Frame();
        }
    }
};

TEST_F(AutoplayBoostTest, BuysABoostOnlyWhenItBringsMoreThanDoubleCoinsAlone) {
    struct Case {
        double diamonds;
        Running running;
        bool doubling, fast;  // afterwards
        double diamondsLeft;
    } cases[] = {
        {10, Running::None, false, false, 10},        // kept for the pair
        {19, Running::None, false, false, 19},        //
        {20, Running::None, true, true, 0},           // the pair, bought together
        {10, Running::DoubleCoins, true, true, 0},    // the speed-up on double coins
        {10, Running::TimeSpeed, true, true, 0},      // double coins on the speed-up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.diamonds << " diamonds, running " << static_cast<int>(c.running));
        OpenWith(c.diamonds, c.running);
        Play(5);
        EXPECT_EQ(game::CoinManager::instance->coinMultiplier == 2, c.doubling);
        EXPECT_EQ(rt->time.timeScale > 1, c.fast);
        EXPECT_EQ(state().totalDiamonds, c.diamondsLeft);
        rt.reset();
        store.values.clear();
        rt = std::make_unique<engine::Runtime>();
        bot = app::AutoplayBot{};
    }
}

}  // namespace
