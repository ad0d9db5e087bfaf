/*
 * Runs the save manager in a live runtime against the fixture's store, whose reads and writes can
 * be made to fail, and checks which record wins: the one in memory or the stored one. OpenGame
 * comes first, because state() goes through the instance it brings up. A test then changes the
 * record in memory through state(), calls UpdateState as a save point and compares with Stored(),
 * which parses the store's text afresh. Failure flags and text put into the store before OpenGame
 * shape the first load; later ones act on the save points.
 */
#include "engine/Input.h"
#include "game/GameFixture.h"
#include "game/scene/Scenes.h"
#include "game/state/SaveHelper.h"
#include "game/state/SaveManager.h"

using game::SaveManager;

namespace {

// Both the manager and the direct looks into the store use this key, so the two sides have to
// agree on it.
constexpr const char* kKey = "RoadsideSave";

struct SaveManagerTest : GameFixture {
    // A scene holding just the manager, so only the saves under test reach the store.
    void OpenGame() {
        rt->RegisterScene(game::kGameSceneIndex, "Game", [](engine::Scene& s) {
            s.CreateObject("SaveManager").AddComponent<SaveManager>()->saveKey = kKey;
        });
        rt->LoadScene(game::kGameSceneIndex);
        Frame();
        // A fatal assertion is allowed only in a function returning void, so OpenGame reports
        // nothing to its caller.
        ASSERT_NE(SaveManager::Instance, nullptr);
    }
    // A reference into the live manager, so a write here is what the next save point stores. It
    // goes through Instance on each call and therefore follows a reopened game.
    game::SaveState& state() { return SaveManager::Instance->state; }
    // A missing or unparsable record marks the test as failed but does not stop it; the default
    // record returned then lets the caller's comparison run.
    game::SaveState Stored() {
        auto text = store.Get(kKey);
        EXPECT_TRUE(text.has_value());
        auto s = game::SaveHelper::Deserialize(text.value_or(""));
        EXPECT_TRUE(s.has_value());
        return s.value_or(game::SaveState());
    }
};

}  // namespace

TEST_F(SaveManagerTest, FirstStartIsANewGameAndWritesNothingUntilASavePoint) {
    OpenGame();
    EXPECT_EQ(state(), game::SaveState());
    EXPECT_TRUE(state().isMusicOn && state().isSoundOn && state().isVibrationOn);
    EXPECT_EQ(state().CarsToSpawn, 2);
    EXPECT_EQ(state().maxRewardTime, 10800);
    Run(1.0);
    EXPECT_FALSE(store.Has(kKey));
}

TEST_F(SaveManagerTest, UpdateStateWritesAndReplacesTheRecordWithAnEqualFreshOne) {
    OpenGame();
    // 0.1 has no exact binary form, so the equality below holds only if the text keeps enough
    // digits to restore the same double.
    state().totalCoins = 0.1;
    state().stationsUnlocked = {0, 2};
    state().gasStationDetails.push_back({false, 3, 1, 0, 2.5f, 12, 40});
    // The address of the buffer, not its contents. The list lives elsewhere after a save, so no
    // pointer or iterator into it may be kept across UpdateState.
    const int* before = state().stationsUnlocked.data();
    game::SaveState expected = state();
    SaveManager::Instance->UpdateState();
    EXPECT_EQ(state(), expected);
    EXPECT_EQ(Stored(), expected);
    EXPECT_NE(state().stationsUnlocked.data(), before) << "lists are fresh copies after a save";
}

// A count-up saves the same record frame after frame: each of those save points still
// writes and counts, and each leaves the record whole, however it was touched in between.
TEST_F(SaveManagerTest, RepeatedSavePointsOfTheSameRecordEachWriteAndKeepItWhole) {
    OpenGame();
    state().totalCoins = 1234.5;
    state().stationsUnlocked = {0, 1, 3};
    state().gasStationDetails.push_back({false, 3, 1, 0, 2.5f, 12, 40});
    const game::SaveState expected = state();
    // Starting counts, so the rounds are measured as a difference whatever happened while the game
    // opened.
    const int writes = store.writes, saves = SaveManager::Instance->savesWritten;
    for (int round = 0; round < 3; ++round) {
        SaveManager::Instance->UpdateState();
        EXPECT_EQ(state(), expected) << "round " << round;
        // Touched and put back as it was: the next save point's text is the same.
        state().stationsUnlocked.push_back(7);
        // The level goes from 3 to 8 and back to 3, so the record equals expected again at the
        // next save point.
        state().gasStationDetails[0].currLevel += 5;
        state().stationsUnlocked.pop_back();
        state().gasStationDetails[0].currLevel -= 5;
    }
    EXPECT_EQ(store.writes - writes, 3);
    EXPECT_EQ(SaveManager::Instance->savesWritten - saves, 3);
    // After three saves of identical text a changed record must get through; nothing kept from the
    // earlier saves may stand in for it.
    state().totalCoins = 99;
    SaveManager::Instance->UpdateState();
    EXPECT_EQ(state().totalCoins, 99);
    EXPECT_EQ(Stored().totalCoins, 99);
}

TEST_F(SaveManagerTest, AGameReopensWithWhatWasSaved) {
    OpenGame();
    state().totalDiamonds = 7;
    SaveManager::Instance->UpdateState();
    // The old runtime is destroyed before the next is built; a plain assignment would build the
    // new one while the old still existed. The store belongs to the fixture and carries the 7
    // across.
    rt.reset();
    rt = std::make_unique<engine::Runtime>();
    OpenGame();
    EXPECT_EQ(state().totalDiamonds, 7);
}

TEST_F(SaveManagerTest, UnreadableSaveIsKeptAsideAndANewGameStarts) {
    // Well-formed markup whose number cannot be parsed, so the record as a whole counts as
    // unreadable.
    const std::string broken = "<SaveState><totalCoins>lots</totalCoins></SaveState>";
    store.values[kKey] = broken;
    store.failWrites = true;  // the copy cannot be made yet: the original must survive
    OpenGame();
    EXPECT_EQ(state(), game::SaveState());
    EXPECT_TRUE(log.Contains("cannot be read"));
    SaveManager::Instance->UpdateState();
    EXPECT_EQ(store.values[kKey], broken);

    store.failWrites = false;
    state().totalCoins = 5;
    // The first save point that can write leaves two records: the broken text under the suffixed
    // key and the new game under the usual one.
    SaveManager::Instance->UpdateState();
    EXPECT_EQ(store.values[std::string(kKey) + ".unreadable"], broken);
    EXPECT_EQ(Stored().totalCoins, 5);
}

TEST_F(SaveManagerTest, AFailedWriteKeepsTheProgressInMemoryAndTheNextSavePointRetries) {
    OpenGame();
    state().totalCoins = 10;
    SaveManager::Instance->UpdateState();
    store.failWrites = true;
    state().totalCoins = 25;
    // A successful save replaces the record in memory with a fresh one. Doing that after a failed
    // write would bring back 10 and lose 15 coins.
    SaveManager::Instance->UpdateState();
    EXPECT_EQ(state().totalCoins, 25) << "must not reload the older stored record";
    EXPECT_EQ(Stored().totalCoins, 10);
    store.failWrites = false;
    SaveManager::Instance->UpdateState();
    EXPECT_EQ(Stored().totalCoins, 25);
}

TEST_F(SaveManagerTest, DebugKeyDDeletesTheSaveUntilTheNextSavePoint) {
    OpenGame();
    state().totalCoins = 3;
    SaveManager::Instance->UpdateState();
    rt->input.KeyDown(engine::Key::D);
    Frame();
    EXPECT_FALSE(store.Has(kKey));
    EXPECT_EQ(state().totalCoins, 3) << "the record in memory is untouched";
    SaveManager::Instance->UpdateState();
    EXPECT_EQ(Stored(), state());
}

TEST_F(SaveManagerTest, OnlyTheFirstManagerLivesAndItSurvivesSceneChanges) {
    game::RegisterScenes(*rt);
    publisher.readyDelaySeconds = 0;
    ASSERT_TRUE(RunUntil([&] { return rt->activeScene() && rt->activeScene()->buildIndex() == game::kGameSceneIndex; }, 10));
    SaveManager* first = SaveManager::Instance;
    Frame();
    EXPECT_EQ(SaveManager::Instance, first);
    // The unchanged pointer alone would not show whether a second manager is still alive
    // somewhere, so the objects are counted too.
    EXPECT_EQ(rt->FindObjectsOfType<SaveManager>().size(), 1u);
}

TEST_F(SaveManagerTest, LosingFocusAndQuittingSave) {
    OpenGame();
    state().totalCoins = 42;
    rt->SetFocus(false);
    EXPECT_EQ(Stored().totalCoins, 42);
    // A value different from the one saved on focus loss, so the last check can be met only by the
    // save on quitting.
    state().totalCoins = 43;
    rt->Quit();
    EXPECT_EQ(Stored().totalCoins, 43);
}

TEST_F(SaveManagerTest, AFailedReadIsNotANewGameAndNothingIsWrittenOverTheStoredOne) {
    game::SaveState saved;
    saved.totalCoins = 999999;
    saved.starCount = 3;
    // Put straight into the map, so the store's write counter stays at 0 for the check further
    // down.
    store.values[kKey] = game::SaveHelper::Serialize(saved);
    store.failReads = true;  // locked, unreadable or gone for now
    OpenGame();
    EXPECT_FALSE(SaveManager::Instance->ProgressSaved());
    state().totalCoins = 440;  // play goes on in memory
    SaveManager::Instance->UpdateState();
    EXPECT_EQ(state().totalCoins, 440);
    rt->SetFocus(false);
    rt->SetFocus(true);
    EXPECT_EQ(store.writes, 0) << "nothing may be written over a game nobody could read";
    // One line for the whole outage, though the load, a save point and a focus change all happened
    // during it.
    EXPECT_EQ(log.Count("cannot be read from the store"), 1u);

    store.failReads = false;
    // Just past the retry interval, so the manager reads again without a save point. The 440 coins
    // earned meanwhile give way to the stored 999999.
    Run(SaveManager::kReadRetrySeconds + 0.1);
    EXPECT_EQ(state().totalCoins, 999999) << "the stored game comes back once it can be read";
    EXPECT_EQ(state().starCount, 3);
    EXPECT_TRUE(SaveManager::Instance->ProgressSaved());
    SaveManager::Instance->UpdateState();
    EXPECT_EQ(Stored().totalCoins, 999999);
}

// The counterpart of the test above: once the store answers that it holds nothing, there is no
// older game to protect and memory wins.
TEST_F(SaveManagerTest, AFailedReadWithNothingStoredStartsSavingOnceTheStoreAnswers) {
    store.failReads = true;
    OpenGame();
    state().totalCoins = 12;
    SaveManager::Instance->UpdateState();
    EXPECT_FALSE(store.Has(kKey));
    store.failReads = false;
    SaveManager::Instance->UpdateState();  // a save point retries the read itself
    EXPECT_EQ(Stored().totalCoins, 12) << "known to be absent: the game in memory is the game";
    EXPECT_TRUE(SaveManager::Instance->ProgressSaved());
}

TEST_F(SaveManagerTest, AFailedReadBackKeepsTheRecordInMemory) {
    OpenGame();
    state().totalCoins = 12355;
    state().stationsUnlocked = {0};
    store.failReads = true;
    // The write succeeds and only reading it back fails, so there is no fresh record to swap in
    // and the current one has to stay.
    SaveManager::Instance->UpdateState();
    EXPECT_EQ(state().totalCoins, 12355);
    EXPECT_EQ(state().stationsUnlocked, std::vector<int>{0});
    store.failReads = false;
    EXPECT_EQ(Stored().totalCoins, 12355);
}
