#include "game/SiteFixture.h"

// A store that cannot be read at start-up (locked, unreadable, gone for a moment) must not
// cost the player's stored game, whenever it comes back.
namespace {

struct StoreFaultTest : SiteFixture {
    static constexpr const char* kKey = "RoadsideSave";

    // The whole game from its start-up scene, as a player launches it.
    void Launch() {
        if (rt) rt->SetFocus(false);
        rt.reset();
        // A new process: the publisher's kit starts afresh too.
        kit = std::make_unique<platform::LocalPublisherKit>(&log, &queue);
        kit->readyDelaySeconds = 0.2;
        services.publisher = kit.get();
        rt = std::make_unique<engine::Runtime>();
        game::RegisterScenes(*rt);
    }
    std::unique_ptr<platform::LocalPublisherKit> kit;
    ~StoreFaultTest() override { rt.reset(); }
    bool InGame() const { return rt->activeScene() && rt->activeScene()->buildIndex() == game::kGameSceneIndex; }
    game::SaveState Stored() {
        return game::SaveHelper::Deserialize(store.Get(kKey).value_or("")).value_or(game::SaveState());
    }
};

}  // namespace

TEST_F(StoreFaultTest, AStoreUnreadableAtStartUpCostsNoStoredGame) {
    // Unreadable during the start-up scene, and past the opening of the game scene.
    for (const double unreadableFor : {1.0, 8.0}) {
        SCOPED_TRACE(unreadableFor);
        store.values.clear();
        Launch();
        ASSERT_TRUE(RunUntil([&] { return InGame(); }, 10));
        Run(1);
        state().totalCoins = 999999;
        state().starCount = 1;
        station(0).upgradeStation->SetTextData();  // a save point of the game itself
        ASSERT_EQ(Stored().totalCoins, 999999);

        store.failReads = true;
        Launch();
        Run(unreadableFor);
        store.failReads = false;
        Run(20);  // cars are served and save points pass
        ASSERT_TRUE(InGame());
        EXPECT_GE(Stored().totalCoins, 999999);
        EXPECT_EQ(Stored().starCount, 1);
        EXPECT_GE(state().totalCoins, 999999) << "the game in play is the stored one";
        EXPECT_TRUE(station(1).gameObject().activeInHierarchy()) << "the scene follows the stored stars";
        EXPECT_TRUE(log.Contains("carrying on with the saved game"));
    }
}

TEST_F(StoreFaultTest, TheWindowSaysWhileProgressIsNotSaved) {
    OpenGame();
    Run(1);
    engine::Transform* found = rt->Find("HUD")->transform.Find("NotSavedMarker");
    ASSERT_NE(found, nullptr);
    engine::GameObject* marker = &found->gameObject();
    EXPECT_FALSE(marker->activeInHierarchy());
    store.failWrites = true;  // a full disk
    station(0).upgradeStation->SetTextData();
    Frame();
    EXPECT_TRUE(marker->activeInHierarchy());
    store.failWrites = false;
    station(0).upgradeStation->SetTextData();
    Frame();
    EXPECT_FALSE(marker->activeInHierarchy());
}
