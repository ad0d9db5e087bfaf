/*
 * Plays the conference interview through its on-screen buttons, from the wait for an invitation to
 * the saved reward. A fixture opens a game with a chosen star count and offers helpers that wait
 * for the invitation, find buttons by name and answer the three questions. Each test opens the
 * game first, since the room is reached through a static instance. Several tests then write to the
 * room's countdown or to the game state directly, so that a rule can be checked without a long
 * wait.
 */
#include <algorithm>
#include <string>

#include "game/ProgressionFixture.h"
#include "game/conference/ConferenceRoom.h"
#include "game/economy/CoinManager.h"
#include "game/events/EventsManager.h"
#include "game/ui/CameraMovement.h"

using game::ConferenceRoom;

namespace {

struct ConferenceTest : ProgressionFixture {
    void Open(int stars = 1) {
        // Captures by value, because the function is kept in the fixture and must not depend on
        // this call's argument.
        savedGame = [=](game::SaveState& s) {
            s.starCount = stars;
            s.totalCoins = 1000;
        };
        OpenGame();
        Run(0.5);
    }
    ConferenceRoom& room() { return *ConferenceRoom::instance; }
    bool Invited() { return Shown(hud().conferencePanel); }
    // A missing name is recorded as a failure without stopping the test, and the root is returned
    // so that the caller still has a valid reference to tap.
    engine::GameObject& Named(const engine::Ref<engine::GameObject>& root, const char* name) {
        engine::GameObject* go = app::FindShown(*root, name, 3);
        if (!go) ADD_FAILURE() << "no " << name;
        return go ? *go : *root;
    }
    // The limit is ten seconds above the longest wait. A failed ASSERT leaves only this helper, so
    // the calling test runs on.
    void WaitForInvite() {
        ASSERT_TRUE(RunUntil([&] { return Invited(); }, 130)) << "an invitation within 120 s";
    }
    // Accepts and answers every question through the buttons.
    void Interview() {
        ASSERT_TRUE(TapUi(Named(hud().conferencePanel, "AcceptButton")));
        for (int q = 0; q < 3; ++q) {
            ASSERT_TRUE(RunUntil([&] { return Shown(room().questionPanel); }, 5)) << "question " << q;
            // Questions 0, 1 and 2 tap Answer1, Answer2 and Answer3, so each button is used once.
            ASSERT_TRUE(TapUi(Named(room().questionPanel, ("Answer" + std::to_string(q % 3 + 1)).c_str())));
        }
        ASSERT_TRUE(RunUntil([&] { return Shown(room().rewardPanel); }, 5));
    }
};

TEST_F(ConferenceTest, NoInvitationBeforeTheFirstStar) {
    Open(0);
    // Longer than the 120 second maximum, so an invitation would have come if one star were not
    // needed.
    Run(200);
    EXPECT_FALSE(Invited());
}

TEST_F(ConferenceTest, InvitationsComeEvery90To120SecondsOfGameTimeAndWaitWhileOpen) {
    for (float scale : {1.0f, 1.7f}) {
        // Each scale gets its own runtime, made before Open, so the second pass does not inherit
        // the first one's clock or room.
        rt = std::make_unique<engine::Runtime>();
        Open();
        rt->time.timeScale = scale;
        const float due = room().currPanelOpenTime;
        EXPECT_GE(due, 90);
        EXPECT_LE(due, 120);
        const double realStart = rt->time.unscaledTime;
        WaitForInvite();
        // The countdown is game time: the speed-up brings it sooner in real time.
        EXPECT_NEAR(rt->time.unscaledTime - realStart, due / scale, 0.1) << "scale " << scale;
        const float left = room().currPanelOpenTime;
        Run(30);
        EXPECT_EQ(room().currPanelOpenTime, left) << "paused while the invitation is open";
        const std::string text = room().invite_T->text;
        ASSERT_TRUE(TapUi(Named(hud().conferencePanel, "DeclineButton")));
        EXPECT_FALSE(Invited());
        EXPECT_GE(room().currPanelOpenTime, 80) << "declining restarts the wait";
        EXPECT_EQ(room().invite_T->text, text);
    }
}

TEST_F(ConferenceTest, AnInterviewPaysAboutNinetySecondsOfIncomeOnceAndReportsToTheTasks) {
    Open();
    state().gameIncome = 6000;
    state().playTime = 600;  // 10 coins a second, so 80 to 100 seconds of it
    // A card waiting for a conference.
    game::EventDetails& card = *game::EventsManager::instance->eventDetails[0];
    card.eventType_ = game::EventType_::CONFERENCE;
    card.secondaryType_ = game::EventType_::NONE;
    card.min = 0;
    card.max = 5;
    // Cuts the countdown short, so the invitation comes almost at once instead of after 90 seconds
    // or more.
    room().currPanelOpenTime = 0.1f;
    WaitForInvite();
    const double offered = room().totalIncome;
    EXPECT_GE(offered, 800);
    EXPECT_LE(offered, 1000);

    // The station's screen point, to try a tap on it during the interview.
    auto* target = station(0).upgradeArrow->gameObject().GetComponent<engine::Collider>();
    // Taken before accepting, because the interview switches the main camera off. Without a point
    // the tap check below is skipped.
    const std::optional<glm::vec2> stationAt = app::ScenePoint(*rt, *target);
    ASSERT_TRUE(TapUi(Named(hud().conferencePanel, "AcceptButton")));
    EXPECT_TRUE(room().conferenceActive);
    EXPECT_EQ(card.min, 1) << "the conference task counts it";
    EXPECT_FALSE(room().mainCam->gameObject().activeSelf());
    EXPECT_TRUE(room().interviewCam->gameObject().activeSelf());
    EXPECT_EQ(game::CameraMovement::instance->transform().position(), room().roomPos);
    EXPECT_FALSE(Shown(hud().inGameGo));
    if (stationAt) {
        Press(*stationAt);
        EXPECT_FALSE(Shown(station(0).upgradePanel)) << "the station takes no taps meanwhile";
    }

    for (int q = 0; q < 3; ++q) {
        ASSERT_TRUE(RunUntil([&] { return Shown(room().questionPanel); }, 5));
        ASSERT_TRUE(TapUi(Named(room().questionPanel, "Answer2")));
        EXPECT_TRUE(room().leftPopup->activeSelf());
    }
    ASSERT_TRUE(RunUntil([&] { return Shown(room().rewardPanel); }, 5));
    EXPECT_TRUE(room().mainCam->gameObject().activeSelf());
    EXPECT_EQ(game::CameraMovement::instance->transform().position(), room().camPos);
    EXPECT_EQ(room().coin_T->text, game::CoinManager::ConvertCoins(offered));
    EXPECT_TRUE(room().diamondAmt >= 2 && room().diamondAmt <= 4) << room().diamondAmt;

    // Claimed under double coins, then tapped again within the half second the panel stays.
    const glm::vec2 claim = *app::UiPoint(*rt, Named(room().rewardPanel, "ConferenceClaim"));
    const double coins = state().totalCoins, diamonds = state().totalDiamonds;
    game::CoinManager::instance->coinMultiplier = 2;
    room().OnClickClaimBtn();
    // The claim is called directly and no frame is run before this check, so the sum can be exact:
    // an offer of 900 pays 1800.
    EXPECT_DOUBLE_EQ(state().totalCoins - coins, offered * 2) << "the multiplier at the claim";
    Press(claim);
    // A second payment would add at least 1600, far outside the margin of 40.
    EXPECT_NEAR(state().totalCoins - coins, offered * 2, 40) << "paid once; cars may pay meanwhile";
    // Diamonds are not doubled, though the coin multiplier is 2.
    EXPECT_EQ(state().totalDiamonds - diamonds, room().diamondAmt);
    EXPECT_EQ(room().rewards.size(), 1u);
    EXPECT_FALSE(room().conferenceActive);
    Run(0.6);
    EXPECT_FALSE(Shown(room().rewardPanel));
    const auto saved = game::SaveHelper::Deserialize(store.values["RoadsideSave"]);
    EXPECT_EQ(saved->totalDiamonds, state().totalDiamonds) << "the claim is saved";
}

// Every fifth quiz deals the questions again; the save keeps only the latest deal.
TEST_F(ConferenceTest, QuestionsAreDealtAgainAfterEveryFifthQuizAndTheSaveStaysSmall) {
    Open();
    EXPECT_EQ(state().questionIndex.size(), 15u);
    for (const auto& set : room().questionSets) {
        std::vector<std::string> asked;
        for (const auto& q : set.questionAndOptions) asked.push_back(q.questions);
        std::sort(asked.begin(), asked.end());
        // Sorting puts equal questions side by side, and unique returns the end only when it finds
        // none to drop.
        EXPECT_EQ(std::unique(asked.begin(), asked.end()), asked.end()) << "distinct questions in a set";
    }
    for (int quiz = 0; quiz < 6; ++quiz) {
        room().currPanelOpenTime = 0.1f;
        WaitForInvite();
        Interview();
        ASSERT_TRUE(TapUi(Named(room().rewardPanel, "ConferenceClaim")));
        Run(0.6);
    }
    EXPECT_EQ(room().questionSetIndex, 0) << "set 4, a new deal, sets 0 to 4, another deal";
    // Two new deals happen on the way, so a save that appended them would hold 45 entries.
    EXPECT_EQ(state().questionIndex.size(), 15u);
}

}  // namespace
