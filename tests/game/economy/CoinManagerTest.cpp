/*
 * Checks how amounts of money are written and how the counters and coin piles change on screen. A
 * plain test covers the formatter; the others load the game scene in SetUp, keep the CoinManager
 * found there, and change the saved totals before asking it to show them. Count-ups and pile
 * flights take game time, so those tests step frames and look at values midway and at the end.
 */
#include <cmath>

#include "engine/GameObject.h"
#include "game/GameFixture.h"
#include "game/economy/CoinManager.h"
#include "game/scene/Scenes.h"
#include "game/state/SaveManager.h"

using game::CoinManager;

TEST(CoinManagerConvertCoins, CutsToTwoDecimalsWithSuffixesAndRoundsSmallAmountsHalfToEven) {
    struct Case {
        double amount;
        const char* shown;
    };
    // Small amounts round to a whole number, halves to even, so 2.5 gives 2 and 3.5 gives 4. From
    // 10000 up the digits are cut, so 12345 gives 12.34K and not 12.35K. The unrounded amount
    // picks the form: 9999.5 is written 10000, without a suffix. Negative amounts stay plain even
    // at -50000.
    const Case cases[] = {
        {0, "0"},           {9999, "9999"},       {9999.4, "9999"},      {9999.5, "10000"},  {10000, "10K"},
        {10009, "10K"},     {12345, "12.34K"},    {999999, "999.99K"},   {1000000, "1M"},    {1234567, "1.23M"},
        {1999999, "1.99M"}, {2500000000, "2.5B"}, {1e12, "1T"},          {1e15, "1aa"},      {1e18, "1000aa"},
        {2.5, "2"},         {3.5, "4"},           {-2.5, "-2"},          {-3.5, "-4"},       {-50000, "-50000"},
        {12.7, "13"},
    };
    for (const Case& c : cases) EXPECT_EQ(CoinManager::ConvertCoins(c.amount), c.shown) << c.amount;
}

namespace {

struct CoinManagerTest : GameFixture {
    CoinManager* cm = nullptr;
    void SetUp() override {
        rt->RegisterScene(game::kGameSceneIndex, "Game", game::BuildGameScene);
        rt->LoadScene(game::kGameSceneIndex);
        Frame();
        cm = CoinManager::instance;
        ASSERT_NE(cm, nullptr);
    }
    game::SaveState& state() { return game::SaveManager::Instance->state; }
    std::string shown() const { return cm->coinT->text; }
    // Banks the money first and hands over only the old total; the count-up takes its target from
    // the saved state.
    void Earn(double amount) {
        double old = state().totalCoins;
        state().totalCoins += amount;
        cm->LerpCoins(old);
    }
};

}  // namespace

TEST_F(CoinManagerTest, CountUpStartsAtTheOldTotalAndEndsAtTheNewOne) {
    state().totalCoins = 100;
    cm->UpdateCoinT();
    Earn(900);
    EXPECT_EQ(shown(), "100");
    // Halfway through the half second of the count-up, so neither end may show. The next 0.3 s
    // carries it past the end.
    Run(0.25);
    EXPECT_NE(shown(), "100");
    EXPECT_NE(shown(), "1000");
    Run(0.3);
    EXPECT_EQ(shown(), "1000");
}

TEST_F(CoinManagerTest, ASecondChangeWithinHalfASecondShowsTheNewestTotalAtOnceThenCountsFromItsOld) {
    state().totalCoins = 0;
    Earn(12);
    Run(0.2);
    double old = state().totalCoins;  // 12
    state().totalCoins = 36;
    // Stopping the first count-up refreshes at once with the newest total...
    cm->LerpCoins(old);
    EXPECT_EQ(shown(), "12") << "the new count-up's first frame shows the old total it was given";
    Frame();
    std::string mid = shown();
    EXPECT_NE(mid, "0");
    Run(0.5);
    EXPECT_EQ(shown(), "36");
}

TEST_F(CoinManagerTest, CountUpFollowsScaledTime) {
    rt->time.timeScale = 2.0f;
    Earn(50);
    for (int i = 0; i < 16; ++i) Frame();  // 0.27 s real is 0.53 s of game time
    EXPECT_EQ(shown(), "50");
}

TEST_F(CoinManagerTest, DiamondsChangeTheCounterAtOnce) {
    cm->AddDiamonds(12);
    cm->RemoveDiamond(2);
    EXPECT_EQ(state().totalDiamonds, 10);
    EXPECT_EQ(cm->diamond_T->text, "10");
}

TEST_F(CoinManagerTest, PileFliesToTheIconAndVanishesThenRestsAgain) {
    engine::GameObject& pile = cm->pileOfCoins->gameObject();
    ASSERT_GT(pile.transform.childCount(), 0);
    const int n = pile.transform.childCount();
    const glm::vec3 icon = cm->coinIcon->transform().position();
    // Taken before the flight, to compare with where ResetPos puts the first picture.
    const glm::vec2 rest = cm->initialPos[0];

    cm->CountCoins();
    EXPECT_EQ(cm->pileOfCoins->playCount(), 1);
    Run(0.35);
    EXPECT_GT(pile.transform.GetChild(0).localScale().x, 0.5f) << "pictures pop up first";
    // The flight lasts 1.8 s plus 0.1 s for each picture after the first, so ten pictures need 2.7
    // s. The 0.35 s already run is taken off and 0.05 s added as slack.
    Run(1.8 + 0.1 * (n - 1) - 0.35 + 0.05);
    for (int i = 0; i < n; ++i) {
        engine::Transform& pic = pile.transform.GetChild(i);
        EXPECT_NEAR(pic.localScale().x, 0.0f, 1e-4f);
        EXPECT_NEAR(glm::distance(pic.position(), icon), 0.0f, 1e-2f);
    }
    Run(0.2);
    EXPECT_FLOAT_EQ(cm->coinIcon->transform().localScale().x, 1.0f) << "the pulse ends at normal size";

    cm->ResetPos();
    EXPECT_EQ(pile.GetComponentInChildren<engine::RectTransform>() != nullptr, true);
    auto* first = pile.transform.GetChild(0).gameObject().GetComponent<engine::RectTransform>();
    EXPECT_EQ(first->anchoredPosition(), rest);
}

TEST_F(CoinManagerTest, PileSoundOnlyWithSoundOnAndAnEmptyPileStillShowsAndPlays) {
    state().isSoundOn = false;
    cm->CountDiamonds();
    EXPECT_EQ(cm->pileOfDiamonds->playCount(), 0);
    state().isSoundOn = true;
    engine::GameObject& pile = cm->pileOfDiamonds->gameObject();
    for (engine::Transform* c : pile.transform.children()) rt->Destroy(c->gameObject());
    Frame();
    // Hidden on purpose, so that CountDiamonds has to show the pile itself.
    pile.SetActive(false);
    cm->CountDiamonds();
    EXPECT_TRUE(pile.activeSelf());
    EXPECT_EQ(cm->pileOfDiamonds->playCount(), 1);
    // Lets the animation of a pile without pictures run for some frames.
    Run(0.1);
}
