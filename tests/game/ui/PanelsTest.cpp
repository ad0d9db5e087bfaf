/*
 * Checks the station panels, the upgrade list and what a saved game looks like when it returns.
 * The tests prepare a record, open the game, tap as a player would, and compare what is shown with
 * the values in the record. Opening a panel hides the arrow of its station and closes other
 * panels, so the order of taps matters throughout. Snapshot turns the visible progress into text,
 * which lets one test compare the game before and after a restart.
 */
#include <algorithm>
#include <sstream>
#include <vector>

#include "engine/ui/ScrollRect.h"
#include "game/ProgressionFixture.h"
#include "game/economy/CoinManager.h"
#include "game/scene/Content.h"

namespace {

struct PanelsTest : ProgressionFixture {
    // Ten million coins put the first upgrades and the next station within reach, so arrows and
    // the red dot can be expected. Station 0 works and station 1 is still for sale.
    void OpenRich() {
        savedGame = [](game::SaveState& s) {
            s.stationsUnlocked = {0};
            s.starCount = 1;
            s.totalCoins = 1e7;
        };
        OpenGame();
        Run(0.6);
    }
};

TEST_F(PanelsTest, TappingAStationTogglesItsPanelAndClosesTheOthers) {
    OpenRich();
    game::StationManager& pump = station(0);
    EXPECT_TRUE(Shown(pump.upgradeArrow->arrowIcon)) << "an affordable level shows the arrow";
    EXPECT_TRUE(Shown(locked(1).arrow)) << "an affordable station for sale shows its arrow";

    ASSERT_TRUE(TapStation(0));
    EXPECT_TRUE(Shown(pump.upgradePanel));
    // Arrow and panel exclude each other: the arrow goes while the panel is open and returns once
    // it closes.
    EXPECT_FALSE(Shown(pump.upgradeArrow->arrowIcon));
    ASSERT_TRUE(TapGround());
    EXPECT_FALSE(Shown(pump.upgradePanel)) << "a tap on open ground closes it";
    EXPECT_TRUE(Shown(pump.upgradeArrow->arrowIcon));

    ASSERT_TRUE(TapStation(0));
    ASSERT_TRUE(TapStation(1));
    EXPECT_FALSE(Shown(pump.upgradePanel)) << "another station's tap closes the first panel";
    EXPECT_TRUE(Shown(pump.upgradeArrow->arrowIcon));
    // Station 1 is not bought yet, so its tap opens the buy panel and not an upgrade panel.
    EXPECT_TRUE(Shown(station(1).buyPanel));
    ASSERT_TRUE(TapStation(1));
    EXPECT_FALSE(Shown(station(1).buyPanel)) << "a second tap closes it";
    EXPECT_TRUE(Shown(locked(1).arrow));

    ASSERT_TRUE(TapStation(0));
    ASSERT_TRUE(TapUi(HudButton("UpgradeListButton")));
    EXPECT_TRUE(Shown(hud().upgradesListPanel));
    EXPECT_FALSE(Shown(pump.upgradePanel)) << "a HUD panel closes the station panels";
}

TEST_F(PanelsTest, ADragThatEndsOnAStationOpensNothing) {
    OpenRich();
    auto* c = station(0).upgradeArrow->gameObject().GetComponent<engine::Collider>();
    std::optional<glm::vec2> p = app::ScenePoint(*rt, *c);
    ASSERT_TRUE(p);
    // The press starts 60 units from the station's point and each step moves 10 closer: 50 after
    // the first, 0 after the sixth. The release therefore falls right on the station, and only the
    // movement before it tells this from a tap.
    rt->input.PointerDown(*p + glm::vec2(0, 60));
    Frame();
    for (int i = 1; i <= 6; ++i) {
        rt->input.PointerMove(*p + glm::vec2(0, 60 - 10 * i));
        Frame();
    }
    rt->input.PointerUp(*p);
    Frame();
    EXPECT_FALSE(Shown(station(0).upgradePanel));
}

TEST_F(PanelsTest, ABoughtListEntryIsGoneForGoodAndDoesWhatItSays) {
    OpenRich();
    game::UpgradeList& first = *hud().upgradeList[0];
    ASSERT_EQ(first.effect, game::UpgradeEffect::AddCar) << "content: the first entry adds a car";
    EXPECT_TRUE(Shown(hud().redDot)) << "something on the list is affordable";
    // Worked out before the purchase from the current number and the entry's own amount, so the
    // test holds for whatever amount the content gives.
    const int cars = state().CarsToSpawn + first.effectAmount;
    const double coins = state().totalCoins;

    ASSERT_TRUE(TapUi(HudButton("UpgradeListButton")));
    EXPECT_FALSE(Shown(hud().redDot)) << "opening the list clears its dot";
    ASSERT_TRUE(TapUi(first.upgradeBtn->gameObject()));
    EXPECT_EQ(state().addedUpgradeIndex, (std::vector<int>{0}));
    EXPECT_EQ(state().totalCoins, coins - first.upgradeAmt);
    EXPECT_EQ(state().CarsToSpawn, cars);
    EXPECT_FALSE(first.gameObject().activeSelf());
    EXPECT_TRUE(Shown(hud().upgradeBoughtNotification));
    EXPECT_EQ(hud().boughtT->text, first.boughtInfo);
    Run(2.1);
    EXPECT_FALSE(Shown(hud().upgradeBoughtNotification)) << "the banner goes after 2 s";

    // An entry of a station not bought yet shows its lock, and the lock explains.
    game::UpgradeList* lockedEntry = nullptr;
    // Entries without a station are skipped, as are those already bought, whose objects are
    // inactive. If several match, the last one is kept.
    for (const auto& e : hud().upgradeList) {
        if (e->station && !e->station->isUnlocked && e->gameObject().activeSelf()) lockedEntry = e.get();
    }
    ASSERT_TRUE(lockedEntry);
    EXPECT_TRUE(lockedEntry->lockBtn->activeSelf());
    EXPECT_FALSE(lockedEntry->upgradeBtn->interactable) << "locked whatever the coins";

    Restart();
    // The entries are looked up again because first was taken from the game before the restart.
    EXPECT_FALSE(hud().upgradeList[0]->gameObject().activeSelf()) << "never back after a restart";
    EXPECT_TRUE(hud().upgradeList[1]->gameObject().activeSelf());
    // The effect must not be applied a second time on loading: if one car was added to two, the
    // record still says three and not four.
    EXPECT_EQ(state().CarsToSpawn, cars);
}

TEST_F(PanelsTest, TheListShowsCheapestFirstAndAnAppendedEntryBuysWhatItSays) {
    savedGame = [](game::SaveState& s) {
        s.stationsUnlocked = {0, 1};
        s.starCount = 1;
        s.totalCoins = 1e7;
    };
    OpenGame();
    Run(0.6);
    const auto& list = hud().upgradeList;
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i]->index, static_cast<int>(i)) << "saves name an entry by its place in the file";
    std::vector<double> shown;
    // Children come in the order of the rows on screen, while upgradeList keeps the order of the
    // file. Children without an UpgradeList are passed over.
    for (const engine::Transform* row : list[0]->transform().parent()->children()) {
        if (auto* e = row->gameObject().GetComponent<game::UpgradeList>()) shown.push_back(e->upgradeAmt);
    }
    EXPECT_EQ(shown.size(), list.size());
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));

    game::UpgradeList& appended = *list.back();
    // A last entry that was also the dearest would stand last in both orders, and buying it could
    // not show whether the file position or the row is saved.
    ASSERT_LT(appended.upgradeAmt, list[list.size() - 2]->upgradeAmt) << "content: the last entry in the file is not the dearest";
    ASSERT_EQ(appended.effect, game::UpgradeEffect::HalveWaitTime) << "content";
    const float wait = appended.station->upgradeStation->waitTime;
    ASSERT_TRUE(TapUi(HudButton("UpgradeListButton")));
    // Scrolled as a player would, to bring its row to the top of the list.
    auto* scroll = appended.gameObject().GetComponentInParent<engine::ScrollRect>();
    ASSERT_TRUE(scroll);
    // The row's position is negative below the top, so it is negated to get the distance, less 120
    // to leave room above. A row at -600 gives a scroll of 480.
    scroll->ScrollBy(-appended.gameObject().GetComponent<engine::RectTransform>()->anchoredPosition().y - 120);
    ASSERT_TRUE(TapUi(appended.upgradeBtn->gameObject()));
    // The saved number is the place in the file, whatever row the entry has on screen: with twelve
    // entries it is 11.
    EXPECT_EQ(state().addedUpgradeIndex, (std::vector<int>{static_cast<int>(list.size() - 1)}));
    EXPECT_FLOAT_EQ(appended.station->upgradeStation->waitTime, wait / 2);
}

// What the player sees of the progress: which stations show, which are working, the
// arrows, the dots, the list, the stars and the level.
std::string Snapshot(ProgressionFixture& f) {
    std::ostringstream o;
    for (const auto& s : f.registry().stations) {
        o << s->stationIndex << ": shown " << s->gameObject().activeSelf() << " working " << s->isUnlocked << " arrow "
          << ProgressionFixture::Shown(s->upgradeArrow->arrowIcon) << " level " << s->upgradeStation->curLevel << " stars";
        for (const auto& star : s->upgradeStation->stars) o << " " << star->sprite;
        // Stations that lack the locked object or the buy panel have no arrow for sale to report,
        // so locked() is asked only when both exist.
        if (s->lockedGo && s->buyPanel) o << " buyArrow " << ProgressionFixture::Shown(f.locked(s->stationIndex).arrow);
        o << " text " << s->upgradeStation->upgradeCoin_T->text << "\n";
    }
    // Writes one digit per entry, 1 for active and 0 for gone, so a bought entry that came back
    // would change the text.
    for (const auto& e : f.hud().upgradeList) o << e->gameObject().activeSelf();
    o << " redDot " << ProgressionFixture::Shown(f.hud().redDot) << " " << f.hud().level_T->text << "\n";
    return o.str();
}

TEST_F(PanelsTest, AGameSavedMidwayComesBackTheSame) {
    savedGame = [](game::SaveState& s) {
        s.stationsUnlocked = {0, 1};
        s.starCount = 2;
        s.totalCoins = 3000;
        s.addedUpgradeIndex = {0};
    };
    OpenGame();
    Run(0.6);
    // Play on by hand: a level and a list entry.
    ASSERT_TRUE(TapStation(1));
    ASSERT_TRUE(TapUpgrade(1));
    // An open panel hides its station's arrow, and after the restart no panel is open. Both this
    // panel and the list are closed before the snapshot so that the two texts can match.
    ASSERT_TRUE(TapGround());
    ASSERT_TRUE(TapUi(HudButton("UpgradeListButton")));
    ASSERT_TRUE(TapUi(hud().upgradeList[1]->upgradeBtn->gameObject()));
    ASSERT_TRUE(TapUi(CloseButton(hud().upgradesListPanel)));
    game::CoinManager::instance->UpdateCoinT();
    std::string before = Snapshot(*this);
    // Makes sure the snapshot holds a station that is shown but not working. Without it, two equal
    // texts could still miss that state.
    EXPECT_NE(before.find("2: shown 1 working 0"), std::string::npos) << before;

    Restart();
    Run(0.1);  // before any car is served
    EXPECT_EQ(Snapshot(*this), before);
}

}  // namespace
