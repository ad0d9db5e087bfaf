/*
 * Plays the upgrade shop through its cards: a card takes ten coin steps, then a diamond purchase
 * that swaps in a new look and raises an income bonus. Tests prepare a save, open the game, click
 * cards and compare places that must agree: the card's fields and labels, its record in the saved
 * state, and the objects shown in the scene. Later tests carry the records through a restart, load
 * damaged ones and follow the bonus into what a car pays. The save has to be set before the game
 * opens.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "game/ProgressionFixture.h"
#include "game/economy/CoinManager.h"
#include "game/ui/CameraMovement.h"
#include "game/ui/UpgradeVanityGO.h"

using game::TabPanelsDetials;
using game::UpgradeType;
using game::UpgradeVanityGO;

namespace {

struct VanityTest : ProgressionFixture {
    // The lambda copies the arguments, so it can run after Open has returned. The default money is
    // enough to buy several looks.
    void Open(double coins = 1e9, double diamonds = 1000, std::vector<int> stations = {0, 1, 2, 3, 4}) {
        savedGame = [=](game::SaveState& s) {
            s.totalCoins = coins;
            s.totalDiamonds = diamonds;
            s.stationsUnlocked = stations;
        };
        OpenGame();
        Run(0.6);
    }
    UpgradeVanityGO& stationCard(int i) { return *hud().stationVanities[static_cast<size_t>(i)]; }
    // Searches by type. A miss marks the test failed but still has to return a reference, so it
    // hands back the first card; the list must not be empty.
    UpgradeVanityGO& siteCard(UpgradeType t) {
        for (auto& c : hud().envtVanities) {
            if (c->upgradeType == t) return *c;
        }
        ADD_FAILURE() << "no such card";
        return *hud().envtVanities[0];
    }
    // Ten coin steps, then the look.
    void BuyLook(UpgradeVanityGO& c) {
        // Ten clicks bring the index to 10 and the eleventh pays diamonds. Coins and diamonds must
        // cover the whole run, or clicks are refused and the look is not reached.
        for (int i = 0; i < 11; ++i) c.OnClickUpgradeBtn();
    }
    static bool Shown(const engine::Ref<engine::GameObject>& go) { return go && go->activeInHierarchy(); }
    // Returns the 1-based number of the first active look, 0 when the default set stands instead,
    // and -1 when neither is active, so an empty scene cannot pass for the default.
    static int LookShown(const UpgradeVanityGO& c) {
        for (size_t k = 0; k < c.upgradeItmes.size(); ++k) {
            if (c.upgradeItmes[k]->activeSelf()) return static_cast<int>(k) + 1;
        }
        return c.defualtSet->activeSelf() ? 0 : -1;
    }
};

TEST_F(VanityTest, ACoinStepNeedsItsPriceAndTheTenthIsFree) {
    Open(0);
    UpgradeVanityGO& c = stationCard(0);
    // Read before the first click, because a purchase raises coinAmt to the next step's price.
    const double price = c.coinAmt;
    const float growth = c.coinMultiplier;
    // One coin short must change nothing; the exact price must move the index to 1 and leave 0
    // coins.
    for (auto [coins, takes] : {std::tuple{price - 1, false}, std::tuple{price, true}}) {
        state().totalCoins = coins;
        c.OnClickUpgradeBtn();
        EXPECT_EQ(c.currUpgradeIndex, takes ? 1 : 0) << coins;
        EXPECT_DOUBLE_EQ(state().totalCoins, takes ? 0 : coins) << coins;
    }
    // Nine paid steps, each dearer by the factor; the tenth costs nothing.
    state().totalCoins = 1e9;
    double paid = price, expected = price;
    for (int step = 2; step <= 9; ++step) {
        const double before = state().totalCoins;
        expected *= growth;
        c.OnClickUpgradeBtn();
        // After the click the card already shows its next price, so the price just paid is coinAmt
        // / growth. Step 2 costs price * growth.
        EXPECT_DOUBLE_EQ(before - state().totalCoins, c.coinAmt / growth) << "step " << step;
        EXPECT_NEAR(before - state().totalCoins, expected, 1e-9 * expected) << "step " << step;
        paid += before - state().totalCoins;
    }
    EXPECT_NEAR(c.coinAmt, price * std::pow(growth, 9), 1e-6 * c.coinAmt);
    const double before = state().totalCoins;
    c.OnClickUpgradeBtn();
    EXPECT_EQ(c.currUpgradeIndex, 10);
    EXPECT_DOUBLE_EQ(state().totalCoins, before) << "the tenth step is free";
    EXPECT_TRUE(c.DiamondMode());
    EXPECT_EQ(c.upgrade_T->text, "buy");
    EXPECT_EQ(c.coint_T->text, game::CoinManager::ConvertCoins(c.diamondAmt));
    EXPECT_EQ(c.upgdCount_T->text, "10/10");
    const TabPanelsDetials& r = state().stationVanityDeatils[0];
    EXPECT_EQ(r.upgradeIndex, 10);
    EXPECT_DOUBLE_EQ(r.coinAmt, c.coinAmt);
    (void)paid;
}

TEST_F(VanityTest, TheDiamondPurchaseBringsTheLookAndTheBonus) {
    Open(1e9, 3);
    UpgradeVanityGO& c = stationCard(0);
    for (int i = 0; i < 10; ++i) c.OnClickUpgradeBtn();
    ASSERT_TRUE(c.DiamondMode());
    // One diamond short: the click must leave the default set standing and the bonus at 0.
    state().totalDiamonds = c.diamondAmt - 1;
    c.OnClickUpgradeBtn();
    EXPECT_EQ(LookShown(c), 0) << "too few diamonds";
    EXPECT_EQ(state().stationVanityDeatils[0].incomeValue, 0);

    state().totalDiamonds = 50;
    // Saved before buying, since the purchase adds diamondMultipler to diamondAmt.
    const int price = c.diamondAmt;
    // The panel is opened so that its closing after the purchase can be seen below.
    hud().OnClickOpenUpgradeVanity();
    c.OnClickUpgradeBtn();
    EXPECT_EQ(state().totalDiamonds, 50 - price);
    EXPECT_EQ(LookShown(c), 1) << "the first look stands in the scene";
    EXPECT_FALSE(c.defualtSet->activeSelf());
    // The record holds the bonus in force, 5, while the label already offers 10 for the next look;
    // the step index starts over at 0.
    EXPECT_EQ(state().stationVanityDeatils[0].incomeValue, 5);
    EXPECT_EQ(c.income_T->text, "income +10%") << "what the next look will make it";
    EXPECT_EQ(c.diamondAmt, price + c.diamondMultipler);
    EXPECT_EQ(c.currUpgradeIndex, 0);
    EXPECT_FALSE(Shown(hud().vanityPanel)) << "the shop closes onto the new look";
    EXPECT_EQ(state().stationVanityDeatils[0].itemIndex, 1);
    EXPECT_EQ(UpgradeVanityGO::IncomeText(5), "income +5%");
}

TEST_F(VanityTest, AMaxedCardStaysMaxedAndEveryLookComesBackAfterARestart) {
    Open();
    UpgradeVanityGO& pump = stationCard(0);
    for (int look = 0; look < 3; ++look) BuyLook(pump);
    EXPECT_TRUE(pump.Maxed());
    EXPECT_TRUE(pump.max_T->activeSelf());
    EXPECT_FALSE(pump.coinBtn->interactable);
    EXPECT_FLOAT_EQ(pump.filler->fillAmount, 1);
    EXPECT_EQ(pump.income_T->text, "income +5%");
    const double coins = state().totalCoins;
    pump.OnClickUpgradeBtn();
    EXPECT_EQ(state().totalCoins, coins) << "a maxed card sells nothing";
    BuyLook(siteCard(UpgradeType::SIDEWALK));
    BuyLook(siteCard(UpgradeType::GAS_STATION));
    BuyLook(siteCard(UpgradeType::GAS_STATION));

    Restart();
    Run(0.6);
    UpgradeVanityGO& again = stationCard(0);
    EXPECT_EQ(LookShown(again), 3);
    EXPECT_TRUE(again.Maxed());
    EXPECT_EQ(again.income_T->text, "income +15%");
    EXPECT_FALSE(again.coinBtn->interactable);
    EXPECT_EQ(LookShown(siteCard(UpgradeType::SIDEWALK)), 1);
    EXPECT_EQ(LookShown(siteCard(UpgradeType::GAS_STATION)), 2);
    EXPECT_EQ(LookShown(siteCard(UpgradeType::GAS_SIGN)), 0);
    EXPECT_EQ(siteCard(UpgradeType::SIDEWALK).income_T->text, "income +10%");
    EXPECT_EQ(state().stationVanityDeatils[0].incomeValue, 15);
    // The tyre station wears the logo of the shop's second look.
    const auto& logos = station(3).tyreLogos;
    // Checked first, as the loop below would test nothing on an empty list.
    ASSERT_EQ(logos.size(), 4u);
    for (size_t k = 0; k < logos.size(); ++k) EXPECT_EQ(logos[k]->activeSelf(), k == 2) << "logo " << k;
}

TEST_F(VanityTest, ATapOnTheShopCardBuysAStepAndALockedStationShowsItsMessage) {
    // Only station 0 is unlocked, so card 1 must show its lock in place of the coin button.
    Open(1e6, 0, {0});
    ASSERT_TRUE(TapUi(HudButton("ShopButton")));
    ASSERT_TRUE(Shown(hud().vanityPanel));
    UpgradeVanityGO& pump = stationCard(0);
    ASSERT_TRUE(pump.coinBtn->gameObject().activeInHierarchy());
    ASSERT_TRUE(TapUi(pump.coinBtn->gameObject()));
    EXPECT_EQ(pump.currUpgradeIndex, 1);
    UpgradeVanityGO& wash = stationCard(1);
    EXPECT_FALSE(wash.coinBtn->gameObject().activeSelf()) << "its station is not bought";
    EXPECT_TRUE(wash.lockBtn->gameObject().activeSelf());
    wash.OnClickLockStation();
    EXPECT_TRUE(Shown(hud().upgradeBoughtNotification));
    EXPECT_EQ(hud().boughtT->text, wash.unlockStationString);
}

// A car's payment: its station's bonus plus the site's bonuses (a negative site sum counts
// as none), applied only from one percent up.
TEST_F(VanityTest, CarsPayTheStationBonusPlusTheSiteBonuses) {
    struct Case {
        int station;
        std::vector<int> site;
        double pays;
    };
    // The plain fare is 10. Station 5 with site {10, 5} gives 20 percent, so 12; station 10 with
    // {-20, 5} has a site sum of -15, taken as 0, so 11; -5 alone is under one percent and pays
    // 10.
    const Case cases[] = {
        {0, {}, 10},          {5, {}, 10.5},       {5, {10, 5}, 12},  {0, {-20}, 10},
        {10, {-20, 5}, 11},   {0, {3}, 10.3},      {15, {15, 15, 15}, 16}, {-5, {}, 10},
    };
    for (const Case& c : cases) {
        // A fresh runtime per case keeps the previous case's served cars and income out of the
        // result.
        rt = std::make_unique<engine::Runtime>();
        savedGame = [&](game::SaveState& s) {
            s.stationVanityDeatils.resize(5);
            s.stationVanityDeatils[0].incomeValue = c.station;
            for (int v : c.site) s.envVanityDeatils.push_back({0, 0, 0, 0, v});
        };
        OpenGame();
        // Out-of-range bonuses are the start-up checks' business; the payment rule is what is shown here.
        state().stationVanityDeatils[0].incomeValue = c.station;
        for (size_t j = 0; j < c.site.size() && j < state().envVanityDeatils.size(); ++j) state().envVanityDeatils[j].incomeValue = c.site[j];
        // Loading fits the list to the three site cards, so it is cut back to the case's own
        // length; leftovers would join the sum.
        state().envVanityDeatils.resize(c.site.size());
        // Stops at the first served car, so gameIncome can be compared with a single payment.
        ASSERT_TRUE(RunUntil([&] { return slot(0, 0).carsServed > 0; }, 30));
        EXPECT_DOUBLE_EQ(state().gameIncome, c.pays) << c.station << " + " << c.site.size() << " site bonuses";
    }
}

TEST_F(VanityTest, MissingExtraAndImpossibleRecordsLoadFitted) {
    savedGame = [](game::SaveState& s) {
        // Record 0 is fitted value by value: 50 steps become 10, look 9 becomes 3, the price -4
        // becomes the card's 40, 0 becomes 3, and the bonus 999 becomes 15, which is three looks
        // at 5 each.
        s.stationVanityDeatils = {{50, 9, -4, 0, 999}, {3, 1, 500, 5, 5}};  // two of five, the first impossible
        // Payments add up the site records, so the four beyond the three cards must go.
        s.envVanityDeatils.assign(7, {0, 0, 100, 4, 5});                     // seven for three cards
    };
    OpenGame();
    Run(0.6);
    const auto& st = state().stationVanityDeatils;
    ASSERT_EQ(st.size(), 5u);
    EXPECT_EQ(st[0], (TabPanelsDetials{10, 3, stationCard(0).coinAmt, 3, 15}));
    EXPECT_EQ(stationCard(0).coinAmt, 40) << "the card's starting price";
    EXPECT_EQ(st[1], (TabPanelsDetials{3, 1, 500, 5, 5})) << "a sound record is kept";
    EXPECT_EQ(st[4].coinAmt, stationCard(4).coinAmt) << "a missing one starts at the card's prices";
    EXPECT_EQ(state().envVanityDeatils.size(), 3u) << "no bonus from cards that do not exist";
    EXPECT_EQ(LookShown(stationCard(0)), 3);
    EXPECT_EQ(LookShown(stationCard(1)), 1);
    for (const char* field : {"stationVanityDeatils[0].itemIndex", "stationVanityDeatils[0].incomeValue", "envVanityDeatils held 7"}) {
        EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [&](const std::string& l) { return l.find(field) != std::string::npos; }))
            << field;
    }
}

}  // namespace
