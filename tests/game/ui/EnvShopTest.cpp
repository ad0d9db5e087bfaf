/*
 * Exercises the shop's environment items in the running game, from a saved record through taps to
 * the scene and back into the record. A test calls Open first, since the helpers dereference
 * static instances and index the shop's list; it then buys with TapBuy or calls an item directly.
 * ExpectForSale and ExpectBought compare the card, the model and the placeholder with one of two
 * states. The record names an item by its position in buyableItems, and keeps those positions in
 * the order of purchase.
 */
#include <algorithm>
#include <vector>

#include "engine/ui/ScrollRect.h"
#include "game/ProgressionFixture.h"
#include "game/economy/CoinManager.h"
#include "game/state/SaveStateCheck.h"
#include "game/ui/BuyingManager.h"
#include "game/ui/CameraMovement.h"

namespace {

using game::BuyEnvItems;

struct EnvShopTest : ProgressionFixture {
    // Looked up on each call and not kept, because Restart and the case loop in the last test put
    // another game in place of the one a stored reference would point to.
    game::BuyingManager& shop() { return *game::BuyingManager::instance; }
    BuyEnvItems& item(size_t i) { return *shop().buyableItems[i]; }
    size_t count() { return shop().buyableItems.size(); }
    glm::vec3 rig() { return game::CameraMovement::instance->transform().position(); }

    void Open(std::vector<int> bought, double diamonds) {
        // Both parameters are captured by copy, so the function kept in savedGame does not depend
        // on them after Open returns.
        savedGame = [bought, diamonds](game::SaveState& s) {
            s.stationsUnlocked = {0};
            s.buyItemIndex = bought;
            s.totalDiamonds = diamonds;
        };
        OpenGame();
        Run(0.5);
    }

    static bool Inside(const engine::GameObject& inner, const engine::GameObject& outer) {
        glm::vec2 lo, hi, olo, ohi;
        inner.GetComponent<engine::RectTransform>()->WorldCorners(lo, hi);
        outer.GetComponent<engine::RectTransform>()->WorldCorners(olo, ohi);
        // Both corners have to lie within the outer rectangle, and touching an edge counts as
        // inside. With an outer height of 0 to 100, a button from 90 to 110 fails because 110 is
        // above 100.
        return lo.x >= olo.x && lo.y >= olo.y && hi.x <= ohi.x && hi.y <= ohi.y;
    }

    // As a player buys: the shop button, the surroundings tab, a scroll down the list until
    // the item's button shows whole, and a tap on it.
    bool TapBuy(BuyEnvItems& it) {
        // A shop that is already open is left alone, so the button is tapped only when the panel
        // is not shown.
        if (!Shown(hud().vanityPanel) && !TapUi(HudButton("ShopButton"))) return false;
        engine::GameObject* tab = app::FindShown(*hud().vanityPanel, "Tab_SURROUNDINGS");
        if (!tab || !TapUi(*tab)) return false;
        engine::ScrollRect& list = *hud().scrollViews[1];
        engine::GameObject& button = it.diamondBtn->gameObject();
        // Walks the normalized position from 1 down to 0 in 41 stops, 0.025 apart: k = 20 gives
        // 0.5 and k = 40 gives 0. Each stop gets a frame before the button is measured. If it fits
        // at none of them, the result is false and nothing in the list has been tapped.
        for (int k = 0; k <= 40; ++k) {
            list.SetVerticalNormalizedPosition(1.0f - static_cast<float>(k) / 40.0f);
            Frame();
            if (Inside(button, list.gameObject()) && app::UiPoint(*rt, button)) return TapUi(button);
        }
        return false;
    }

    // For sale: card shown, model hidden, placeholder shown, no effect.
    void ExpectForSale(size_t i) {
        SCOPED_TRACE(i);
        BuyEnvItems& it = item(i);
        EXPECT_TRUE(it.gameObject().activeSelf());
        EXPECT_FALSE(it.buyItem->activeSelf());
        // The placeholder is optional: an item that replaces nothing has a null disableItem, so it
        // must be tested before use.
        if (it.disableItem) {
            EXPECT_TRUE(it.disableItem->activeSelf());
        }
        for (const auto& f : it.fx) EXPECT_FALSE(f->activeSelf());
    }
    // The effects are left out here because this serves items loaded from a save as well as items
    // just bought, whose effects have been switched on.
    void ExpectBought(size_t i) {
        SCOPED_TRACE(i);
        BuyEnvItems& it = item(i);
        EXPECT_FALSE(it.gameObject().activeSelf());
        EXPECT_TRUE(it.buyItem->activeSelf());
        if (it.disableItem) {
            EXPECT_FALSE(it.disableItem->activeSelf());
        }
    }
};

TEST_F(EnvShopTest, ANewGameHasEveryItemForSaleCheapestFirst) {
    Open({}, 0);
    ASSERT_GE(count(), 6u) << "content: the shop's environment items";
    bool withoutPlaceholder = false;
    for (size_t i = 0; i < count(); ++i) {
        ExpectForSale(i);
        // The saved list stores this index, so it has to agree with the position in buyableItems
        // that the tests use.
        EXPECT_EQ(item(i).buyIndex, static_cast<int>(i));
        EXPECT_EQ(item(i).diamond_T->text, game::CoinManager::ConvertCoins(item(i).diamondAmt));
        EXPECT_FALSE(item(i).diamondBtn->interactable) << "no diamonds";
        EXPECT_EQ(item(i).diamondBtn->gameObject().name, "BuyItemButton");
        // Neighbours are compared, so equal prices pass. The guard also keeps i - 1 from wrapping
        // round, as i is unsigned.
        if (i > 0) {
            EXPECT_LE(item(i - 1).diamondAmt, item(i).diamondAmt);
        }
        withoutPlaceholder = withoutPlaceholder || !item(i).disableItem;
    }
    EXPECT_TRUE(withoutPlaceholder) << "content: some item replaces nothing";
    EXPECT_FALSE(shop().boughtAllGo->activeSelf());
}

TEST_F(EnvShopTest, ASavedListStandsInTheSceneAndBuyingTheRestShowsTheMarker) {
    // The 1000 diamonds have to pay for all the items bought below, otherwise the final list would
    // come up short of the expected order.
    Open({0, 2}, 1000);
    ExpectBought(0);
    ExpectBought(2);
    for (size_t i : {1u, 3u}) ExpectForSale(i);
    EXPECT_FALSE(shop().boughtAllGo->activeSelf());

    // Starts with the two loaded entries; purchases are appended behind them, so the comparison at
    // the end checks the order as well as the content.
    std::vector<int> order = {0, 2};
    for (size_t i = 0; i < count(); ++i) {
        if (i == 0 || i == 2) continue;
        // Among them one that replaces nothing: it is bought the same way.
        ASSERT_TRUE(TapBuy(item(i))) << i;
        order.push_back(static_cast<int>(i));
        // Items 0 and 2 are owned from the start and the rest are bought in rising order, so the
        // last index completes the set. With six items the marker is expected at i = 5 and not
        // before.
        EXPECT_EQ(shop().boughtAllGo->activeSelf(), i + 1 == count());
        // The card is hidden together with the effects, a moment after the purchase, and
        // ExpectBought needs it hidden.
        Run(0.4);
        ExpectBought(i);
    }
    EXPECT_EQ(state().buyItemIndex, order);
    EXPECT_TRUE(shop().boughtAllGo->activeSelf());
    ASSERT_TRUE(TapUi(HudButton("ShopButton")));
    engine::GameObject* tab = app::FindShown(*hud().vanityPanel, "Tab_SURROUNDINGS");
    ASSERT_TRUE(tab && TapUi(*tab));
    EXPECT_TRUE(Shown(shop().boughtAllGo)) << "the marker is in the surroundings list";
}

TEST_F(EnvShopTest, TheButtonFollowsTheDiamondTotal) {
    Open({}, 0);
    game::CoinManager& coins = *game::CoinManager::instance;
    for (size_t k = 0; k < count(); ++k) {
        const double price = item(k).diamondAmt;
        // Adds just the difference, so the total lands exactly on the price: at 10 with the next
        // item at 25, 15 are added. The rising price order keeps the difference from being
        // negative, and a total equal to the price must already enable the button.
        coins.AddDiamonds(price - state().totalDiamonds);
        for (size_t i = 0; i < count(); ++i) {
            EXPECT_EQ(item(i).diamondBtn->interactable, item(i).diamondAmt <= price) << "at " << price << ", item " << i;
        }
    }
    // Leaves one diamond less than the cheapest price: with a total of 80 and a price of 10, 71
    // are removed and 9 remain.
    coins.RemoveDiamond(state().totalDiamonds - (item(0).diamondAmt - 1));
    EXPECT_FALSE(item(0).diamondBtn->interactable) << "spent elsewhere: never left enabled";

    // One diamond short, a direct call changes nothing.
    const glm::vec3 at = rig();
    ASSERT_TRUE(TapUi(HudButton("ShopButton")));
    // Calls the handler without the disabled button in between, so the refusal has to come from
    // the handler's own check.
    item(0).OnClickBuyItem();
    Run(0.5);
    EXPECT_TRUE(state().buyItemIndex.empty());
    EXPECT_EQ(state().totalDiamonds, item(0).diamondAmt - 1);
    ExpectForSale(0);
    EXPECT_EQ(rig(), at);
    EXPECT_TRUE(Shown(hud().vanityPanel));
}

TEST_F(EnvShopTest, APurchasePaysOnceClosesTheShopAndShowsTheItemAfterAMoment) {
    Open({}, 100);
    // Searches from the last item towards the first for one with a placeholder. The search also
    // stops at 0 without a match, which is why the result is asserted below.
    size_t i = count() - 1;
    while (i > 0 && !item(i).disableItem) --i;
    BuyEnvItems& it = item(i);
    ASSERT_TRUE(it.disableItem) << "content: an item with a placeholder";
    engine::Transform& camera = engine::Camera::main()->transform();
    // The shake is measured on the camera's local position, while rig() reads the CameraMovement
    // transform. Keeping the two apart lets the test tell a shake from a move of the rig.
    const glm::vec3 rest = camera.localPosition();

    ASSERT_TRUE(TapBuy(it));
    const double boughtAt = rt->time.time;
    it.diamondBtn->Click();  // a second tap before the card is gone
    // One charge despite two clicks: a price of 30 has to leave 70, where paying twice would leave
    // 40.
    EXPECT_EQ(state().totalDiamonds, 100 - it.diamondAmt);
    EXPECT_EQ(state().buyItemIndex, std::vector<int>{static_cast<int>(i)});
    EXPECT_FALSE(Shown(hud().vanityPanel));
    EXPECT_EQ(rig(), it.moveCamPosTo) << "put there at once";
    EXPECT_TRUE(it.buyItem->activeSelf());
    EXPECT_FALSE(it.disableItem->activeSelf());
    EXPECT_TRUE(it.gameObject().activeSelf()) << "the card goes with the effects";

    ASSERT_FALSE(it.fx.empty());
    ASSERT_TRUE(RunUntil([&] { return it.fx[0]->activeSelf(); }, 1.0));
    // The start time is read after TapBuy has returned and time then advances in whole frames, so
    // the delay is compared with two frames of slack.
    EXPECT_NEAR(rt->time.time - boughtAt, game::BuyingManager::kFxDelay, 2 * kFrame);
    for (const auto& f : it.fx) EXPECT_TRUE(f->activeSelf());
    EXPECT_FALSE(it.gameObject().activeSelf());
    EXPECT_NE(camera.localPosition(), rest) << "the camera shakes";
    Run(0.3);
    EXPECT_EQ(camera.localPosition(), rest);
    EXPECT_EQ(rig(), it.moveCamPosTo) << "the shake leaves the rig where it was put";
    // Checked again after the delay, so that the delayed part is seen to neither record nor charge
    // the item a second time.
    EXPECT_EQ(state().buyItemIndex.size(), 1u);
    EXPECT_EQ(state().totalDiamonds, 100 - it.diamondAmt);
}

TEST_F(EnvShopTest, ABoughtItemStillStandsAfterARestart) {
    Open({}, 50);
    ASSERT_TRUE(TapBuy(item(1)));
    Run(0.5);
    Restart();
    ExpectBought(1);
    for (size_t i = 0; i < count(); ++i) {
        if (i != 1) {
            ExpectForSale(i);
        }
    }
    EXPECT_EQ(state().buyItemIndex, std::vector<int>{1});
    EXPECT_EQ(state().totalDiamonds, 50 - item(1).diamondAmt);
}

TEST_F(EnvShopTest, ABrokenListOfBoughtItemsLoadsWithoutItsBadEntries) {
    struct Case {
        std::vector<int> saved, kept;
        const char* logged;
    };
    // The count comes from the content because the cases are built before a game is open. A
    // missing count becomes 0 and fails the next assertion.
    const size_t n = game::SoundLimitsOfContent().envItems.value_or(0);
    ASSERT_GE(n, 2u) << "content: the shop's environment items";
    std::vector<int> all;
    for (int i = 0; i < static_cast<int>(n); ++i) all.push_back(i);
    // Holds each item once and then 1 and 0 again: for six items 0 to 5, 1, 0. The repeats must be
    // dropped, or the list would be longer than the shop.
    std::vector<int> allTwice = all;
    allTwice.push_back(1);
    allTwice.push_back(0);
    // In the first case 99 and -2 lie outside the list and the second 1 is a repeat, which leaves
    // {1}.
    const Case cases[] = {
        {{1, 99, -2, 1}, {1}, "buyItemIndex[1]: 99 names nothing"},
        {{-1}, {}, "buyItemIndex[0]: -1 names nothing"},
        {allTwice, all, "1 bought already"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.saved));
        // Each case gets a fresh runtime and an empty log, so a message from the case before
        // cannot satisfy the check below.
        rt = std::make_unique<engine::Runtime>();
        log.Clear();
        Open(c.saved, 0);
        ASSERT_EQ(count(), n);
        EXPECT_EQ(state().buyItemIndex, c.kept);
        EXPECT_TRUE(log.Contains(c.logged)) << ::testing::PrintToString(log.lines);
        for (size_t i = 0; i < count(); ++i) {
            if (std::find(c.kept.begin(), c.kept.end(), static_cast<int>(i)) != c.kept.end()) {
                ExpectBought(i);
            } else {
                ExpectForSale(i);
            }
        }
        EXPECT_EQ(shop().boughtAllGo->activeSelf(), c.kept.size() == count());
    }
}

}  // namespace
