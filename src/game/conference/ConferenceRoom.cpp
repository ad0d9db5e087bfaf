/*
 * Deals the quiz questions, counts down to the next invitation and carries a conference from there
 * to its payout. Update opens the invitation; ClosePanel declines it, while OnClickStart swaps
 * cameras and objects over to the room. OnClickOptions starts PopupCompliments, which brings the
 * next question or, after the last, swaps the view back and opens the reward panel, where
 * OnClickClaimBtn pays. conferenceActive is true from start to claim and holds the countdown;
 * questionSetIndex and currQuestionIndex tell the handlers which question is on.
 */
#include "game/conference/ConferenceRoom.h"

#include <algorithm>
#include <cmath>

#include "engine/NumberFormat.h"
#include "engine/Runtime.h"
#include "game/economy/CoinManager.h"
#include "game/events/TaskProgress.h"
#include "game/offline/IncomeSnapshot.h"
#include "game/state/SaveManager.h"
#include "game/ui/CameraMovement.h"
#include "game/ui/DisableAllPanels.h"
#include "game/ui/InGameGUI.h"
#include "platform/Services.h"

namespace game {

ConferenceRoom* ConferenceRoom::instance = nullptr;

namespace {

SaveState& State() { return SaveManager::Instance->state; }

platform::Random* Rng() { return platform::Services::Current().random; }

// A number from 0 to count - 1, used as an index, so callers first check that their list is not
// empty. With no random source it is 0, the first entry.
int Draw(int count) { return Rng() ? Rng()->Range(0, count) : 0; }

float Between(float lo, float hi) { return Rng() ? Rng()->Range(lo, hi) : lo; }

using engine::SetText;

void ShowCamera(const engine::Ref<engine::Camera>& cam, bool on) {
    if (cam) cam->gameObject().SetActive(on);
}

}  // namespace

// Works from the back, swapping the last unsettled entry with one drawn from those up to and
// including it. With {0, 1, 2} and draws of 0, then 1, the first swap gives {2, 1, 0} and the
// second leaves entry 1 in place.
template <class T>
void ConferenceRoom::ShuffleList(std::vector<T>& list) {
    for (size_t n = list.size(); n >= 2; --n) {
        const size_t k = static_cast<size_t>(Draw(static_cast<int>(n)));
        std::swap(list[k], list[n - 1]);
    }
}

// The template's body is in this source file, so other files can link only to the version built
// here; another element type needs a line of its own.
template void ConferenceRoom::ShuffleList<int>(std::vector<int>&);

void ConferenceRoom::Awake() {
    instance = this;
    // The check goes through the static instance and holds no pointer to this room, so it answers
    // false when there is none.
    CameraMovement::conferenceActiveCheck = [] { return instance && instance->conferenceActive; };
}

void ConferenceRoom::OnDestroy() {
    // A later room may have taken over instance and the camera's check; an earlier one going away
    // must then leave both alone.
    if (instance != this) return;
    instance = nullptr;
    CameraMovement::conferenceActiveCheck = nullptr;
}

void ConferenceRoom::Start() {
    engine::SetActive(transition, false);
    ShowCamera(interviewCam, false);
    engine::SetActive(interviewCanvas, false);
    engine::SetActive(rewardPanel, false);
    engine::SetActive(leftPopup, false);
    engine::SetActive(rightPopup, false);
    // Copied before the first SetExpression, which changes one entry and hands the whole list
    // back; without the copy the renderer's other materials would be lost.
    if (faceExpression) currExpression = faceExpression->materials;
    SetExpression(0);
    if (anim) anim->Play("Head Shaking Yes");
    RestartCountdown();
    for (auto& c : clicks) engine::SetActive(c, false);
    ShowInvite();
    SetQuestions();
}

void ConferenceRoom::SetExpression(size_t e) {
    if (!faceExpression || e >= expressions.size()) return;
    // The face is material slot 1, so the list needs at least two entries before it is written.
    if (currExpression.size() < 2) currExpression.resize(2);
    currExpression[1] = expressions[e];
    faceExpression->materials = currExpression;
}

void ConferenceRoom::RestartCountdown() { currPanelOpenTime = Between(kLeastWait, kMostWait); }

void ConferenceRoom::ShowInvite() {
    if (inviteTexts.empty()) return;
    const size_t i = static_cast<size_t>(std::clamp(currInviteText, 0, static_cast<int>(inviteTexts.size()) - 1));
    SetText(invite_T, inviteTexts[i]);
    if (icon && i < iconImages.size()) icon->sprite = iconImages[i];
}

void ConferenceRoom::ShowQuestion() {
    if (questionSets.empty()) return;
    // The remainder keeps the set index inside the list. A question index at the set's end, as
    // after the last answer, leaves the texts as they were.
    const auto& set = questionSets[static_cast<size_t>(questionSetIndex) % questionSets.size()].questionAndOptions;
    if (currQuestionIndex < 0 || static_cast<size_t>(currQuestionIndex) >= set.size()) return;
    const game::QuestionAndOptions& q = set[static_cast<size_t>(currQuestionIndex)];
    SetText(question_T, q.questions);
    SetText(opt1_T, q.opt1);
    SetText(opt2_T, q.opt2);
    SetText(opt3_T, q.opt3);
}

void ConferenceRoom::SetQuestions() {
    for (auto* t : {&question_T, &opt1_T, &opt2_T, &opt3_T}) SetText(*t, "");
    std::vector<int> order(QuestionAndOptions.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    // Only the latest deal is kept: nothing reads the list, and a list that grew with every
    // launch and every fifth quiz would in time make the save too large to read back.
    std::vector<int>& dealt = State().questionIndex;
    dealt.clear();
    for (QuestionSets& set : questionSets) {
        // The bank is reshuffled for each set, which takes the front of the order: no bank entry
        // comes twice within a set, though two sets may share one. If the order starts 7, 2, 9, a
        // set of three gets those. A bank smaller than the set leaves the remaining entries as
        // they were.
        ShuffleList(order);
        for (size_t s = 0; s < set.questionAndOptions.size() && s < order.size(); ++s) {
            const int b = order[s];
            dealt.push_back(b);
            set.questionAndOptions[s] = QuestionAndOptions[static_cast<size_t>(b)];
        }
    }
    ShowQuestion();
}

void ConferenceRoom::Update() {
    // State() goes through SaveManager::Instance, so that is tested first. Time before the first
    // star, during a conference or with the reward or invitation panel up does not count towards
    // the wait.
    if (!SaveManager::Instance || State().starCount <= 0 || conferenceActive) return;
    if ((rewardPanel && rewardPanel->activeSelf())) return;
    InGameGUI* hud = InGameGUI::instance;
    if (hud && hud->conferencePanel && hud->conferencePanel->activeSelf()) return;
    currPanelOpenTime -= engine::Runtime::Current().time.deltaTime;
    if (currPanelOpenTime <= 0) ConferencePanelActive();
}

void ConferenceRoom::ConferencePanelActive() {
    ShowQuestion();
    if (DisableAllPanels* panels = DisableAllPanels::instance) {
        panels->DisablePanels();
        panels->DisableDownPanels();
    }
    InGameGUI* hud = InGameGUI::instance;
    if (hud) engine::SetActive(hud->vanityPanel, false);
    TakeIncomeSnapshot();
    const SaveState& s = State();
    // Ten times the income per unit of play time; the offer is 8 to 10 times that. An income of
    // 6000 over a play time of 300 gives x = 200 and an offer of 1600 to 2000; 30 over 60 gives 40
    // to 50, raised to the floor of 100.
    double x = s.lastGameIncome / static_cast<double>(s.playTime) * 10;
    // No play time yet (a new run, or just after a collect): the floor is offered.
    if (!std::isfinite(x) || x < 0) x = 0;
    totalIncome = std::max(static_cast<double>(Between(static_cast<float>(8 * x), static_cast<float>(10 * x))), kLeastCoinReward);
    if (hud) engine::SetActive(hud->conferencePanel, true);
}

void ConferenceRoom::TapSound() {
    if (tap && InGameGUI::instance) tap->clip = InGameGUI::instance->tapAudio;
    if (tap && State().isSoundOn) tap->Play();
}

void ConferenceRoom::ClosePanel() {
    TapSound();
    if (InGameGUI* hud = InGameGUI::instance) engine::SetActive(hud->conferencePanel, false);
    ShowInvite();
    RestartCountdown();
    conferenceActive = false;
}

void ConferenceRoom::OnClickStart() {
    // Set before ShowClicksCo starts, as that routine ends once it finds the flag false.
    conferenceActive = true;
    InGameGUI::TapFeedback(false);
    tasks::Report(EventType_::CONFERENCE);
    InGameGUI* hud = InGameGUI::instance;
    engine::SetActive(transition, true);
    if (CameraMovement* rig = CameraMovement::instance) rig->transform().SetPosition(roomPos);
    ShowCamera(mainCam, false);
    ShowCamera(interviewCam, true);
    if (hud) {
        engine::SetActive(hud->conferencePanel, false);
        engine::SetActive(hud->inGameGo, false);
    }
    for (auto& go : stationViewOnly) engine::SetActive(go, false);
    engine::SetActive(interviewCanvas, true);
    engine::SetActive(questionPanel, true);
    StartRoutine(DisableTransitionCo());
    clicksCo = StartRoutine(ShowClicksCo());
}

// Serves both directions: entering shows this room's transition, leaving shows the HUD's, and
// after the wait both are switched off.
engine::Routine ConferenceRoom::DisableTransitionCo() {
    co_await engine::Wait(kTransitionSeconds);
    if (InGameGUI* hud = InGameGUI::instance) engine::SetActive(hud->transition, false);
    engine::SetActive(transition, false);
}

engine::Routine ConferenceRoom::ShowClicksCo() {
    while (true) {
        for (auto& c : clicks) engine::SetActive(c, false);
        if (!conferenceActive || clicks.empty()) co_return;
        engine::GameObject* flash = clicks[static_cast<size_t>(Draw(static_cast<int>(clicks.size())))].get();
        if (flash) flash->SetActive(true);
        co_await engine::Wait(0.4f);
        for (auto& c : clicks) engine::SetActive(c, false);
        co_await engine::Wait(0.5f);
    }
}

void ConferenceRoom::OnClickOptions() {
    if (State().isSoundOn && tap) tap->Play();
    if (State().isVibrationOn) InGameGUI::Vibrate();
    SetExpression(1);
    if (anim) anim->Play("Thankful");
    engine::SetActive(questionPanel, false);
    // The test below takes currQuestionIndex as the next question, so PopupCompliments must raise
    // it before its first wait. With three questions it becomes 1, then 2, each time filling the
    // hidden panel for its return; at 3 the reward's texts are written instead.
    StartRoutine(PopupCompliments());
    const auto& set = questionSets[static_cast<size_t>(questionSetIndex) % questionSets.size()].questionAndOptions;
    if (static_cast<size_t>(currQuestionIndex) >= set.size()) {
        SetText(coin_T, CoinManager::ConvertCoins(totalIncome));
        // Draws 2, 3 or 4 and keeps it, so the claim pays the amount shown.
        diamondAmt = static_cast<float>(2 + Draw(3));
        SetText(diamond_T, engine::FormatGeneral(diamondAmt));
    } else {
        ShowQuestion();
    }
}

engine::Routine ConferenceRoom::PopupCompliments() {
    if (State().isSoundOn && cheering && !cheeringClip.empty()) {
        cheering->clip = cheeringClip[static_cast<size_t>(Draw(static_cast<int>(cheeringClip.size())))];
        cheering->Play();
    }
    if (!compliments.empty()) {
        SetText(left_T, compliments[static_cast<size_t>(Draw(static_cast<int>(compliments.size())))]);
        SetText(right_T, compliments[static_cast<size_t>(Draw(static_cast<int>(compliments.size())))]);
    }
    currQuestionIndex += 1;
    engine::SetActive(leftPopup, true);
    co_await engine::Wait(0.2f);
    engine::SetActive(rightPopup, true);
    co_await engine::Wait(1.7f);
    SetExpression(0);
    engine::SetActive(leftPopup, false);
    engine::SetActive(rightPopup, false);
    const auto& set = questionSets[static_cast<size_t>(questionSetIndex) % questionSets.size()].questionAndOptions;
    if (static_cast<size_t>(currQuestionIndex) < set.size()) {
        engine::SetActive(questionPanel, true);
        co_return;
    }
    if (clicksCo) {
        StopRoutine(clicksCo);
        clicksCo = {};
    }
    // The loop may have been stopped while a flash was lit, so they are all put out here.
    for (auto& c : clicks) engine::SetActive(c, false);
    InGameGUI* hud = InGameGUI::instance;
    if (hud) {
        engine::SetActive(hud->inGameGo, true);
        engine::SetActive(hud->transition, true);
    }
    ShowCamera(interviewCam, false);
    engine::SetActive(interviewCanvas, false);
    for (auto& go : stationViewOnly) engine::SetActive(go, true);
    // conferenceActive stays true while this panel waits: the claim is refused without it.
    engine::SetActive(rewardPanel, true);
    if (CameraMovement* rig = CameraMovement::instance) rig->transform().SetPosition(camPos);
    ShowCamera(mainCam, true);
    questionSetIndex += 1;
    currQuestionIndex = 0;
    // With five sets and a start at 4, the first finished quiz takes the index to 5, so it wraps
    // to 0 and new questions are dealt; the next deal comes five quizzes later. Both indexes are
    // reset before SetQuestions, which shows the question they point to.
    if (questionSetIndex >= static_cast<int>(questionSets.size())) {
        questionSetIndex = 0;
        SetQuestions();
    }
    StartRoutine(DisableTransitionCo());
}

void ConferenceRoom::OnClickClaimBtn() {
    // The panel hides half a second after the first tap; a second tap meanwhile pays nothing.
    if (!conferenceActive || !rewardPanel || !rewardPanel->activeSelf() || IsInvoking()) return;
    auto feedback = [this] {
        if (State().isSoundOn && tap) tap->Play();
        if (State().isVibrationOn) InGameGUI::Vibrate();
    };
    feedback();
    CoinManager* cm = CoinManager::instance;
    if (cm) {
        if (cm->pileOfCoins && coin_T) cm->pileOfCoins->transform().SetPosition(coin_T->transform().position());
        if (cm->pileOfDiamonds && diamond_T) cm->pileOfDiamonds->transform().SetPosition(diamond_T->transform().position());
        cm->CountCoins();
        cm->CountDiamonds();
    }
    feedback();
    Invoke([this] { CloseRewardPanel(); }, 0.5f);
    const double gain = totalIncome * (cm ? cm->coinMultiplier : 1);
    SaveState& s = State();
    // Kept for LerpCoins, since totalCoins already holds the new sum by the time it is called.
    const double old = s.totalCoins;
    s.totalCoins += gain;
    s.lastDoubleCoin += gain;
    if (cm) {
        SetText(cm->currBonusEarnedT, CoinManager::ConvertCoins(s.lastDoubleCoin));
        cm->LerpCoins(old);
        cm->AddDiamonds(diamondAmt);
    } else {
        s.totalDiamonds += diamondAmt;
    }
    rewards.push_back({engine::Runtime::Current().time.unscaledTime, gain, diamondAmt});
    SaveManager::Instance->UpdateState();
    if (!inviteTexts.empty()) currInviteText = (currInviteText + 1) % static_cast<int>(inviteTexts.size());
    ShowInvite();
    // The new wait starts to run only once the panel has hidden, as Update holds while it shows.
    RestartCountdown();
    conferenceActive = false;
}

void ConferenceRoom::CloseRewardPanel() { engine::SetActive(rewardPanel, false); }

void ConferenceRoom::FirstStar() {
    ShowInvite();
    RestartCountdown();
    conferenceActive = false;
}

void ConferenceRoom::RemapRefs(const engine::RefMap& m) {
    for (auto* r : {&question_T, &opt1_T, &opt2_T, &opt3_T, &coin_T, &diamond_T, &invite_T, &left_T, &right_T}) r->Remap(m);
    for (auto* r : {&interviewCanvas, &questionPanel, &rewardPanel, &leftPopup, &rightPopup, &transition}) r->Remap(m);
    mainCam.Remap(m);
    interviewCam.Remap(m);
    faceExpression.Remap(m);
    anim.Remap(m);
    icon.Remap(m);
    tap.Remap(m);
    cheering.Remap(m);
    for (auto& c : clicks) c.Remap(m);
    for (auto& g : stationViewOnly) g.Remap(m);
}

}  // namespace game
