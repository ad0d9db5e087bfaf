#pragma once
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/MeshRenderer.h"
#include "engine/ui/Graphic.h"

namespace game {

// One question of the quiz and its three answers; none is wrong.
struct QuestionAndOptions {
    std::string questions;
    std::string opt1, opt2, opt3;
};

// The questions one quiz asks.
struct QuestionSets {
    std::vector<QuestionAndOptions> questionAndOptions = std::vector<QuestionAndOptions>(3);
};

// The press conference: every minute and a half to two of play after the first star an
// invitation comes; accepted, the camera goes into the room, the player answers a few
// questions to cheers and camera flashes, and a reward of coins and diamonds follows.
class ConferenceRoom : public engine::Behaviour<ConferenceRoom> {
public:
    static ConferenceRoom* instance;

    std::vector<game::QuestionAndOptions> QuestionAndOptions;  // the bank
    std::vector<QuestionSets> questionSets = std::vector<QuestionSets>(5);
    int questionSetIndex = 4;
    int currQuestionIndex = 0;
    engine::Ref<engine::Text> question_T, opt1_T, opt2_T, opt3_T;
    float currPanelOpenTime = 0;
    glm::vec3 roomPos{0.0f}, camPos{0.0f};
    engine::Ref<engine::Camera> mainCam, interviewCam;
    engine::Ref<engine::GameObject> interviewCanvas, questionPanel, rewardPanel;
    double totalIncome = 0;
    engine::Ref<engine::Text> coin_T;
    float diamondAmt = 0;
    engine::Ref<engine::Text> diamond_T;
    std::vector<engine::Material> expressions;  // 0 neutral, 1 thankful
    std::vector<engine::Material> currExpression;
    engine::Ref<engine::MeshRenderer> faceExpression;
    engine::Ref<engine::Animator> anim;
    std::vector<std::string> compliments;
    std::vector<std::string> inviteTexts;
    std::vector<std::string> iconImages;
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Text> invite_T;
    int currInviteText = 0;
    engine::Ref<engine::Text> left_T, right_T;
    engine::Ref<engine::GameObject> leftPopup, rightPopup;
    bool conferenceActive = false;
    engine::Ref<engine::AudioSource> tap;
    std::vector<engine::Ref<engine::GameObject>> clicks;
    engine::Ref<engine::AudioSource> cheering;
    std::vector<std::shared_ptr<engine::AudioClip>> cheeringClip;
    engine::RoutineHandle clicksCo;
    engine::Ref<engine::GameObject> transition;
    // What belongs to the station's view and not to the room's: its labels, boosts, cards.
    std::vector<engine::Ref<engine::GameObject>> stationViewOnly;

    static constexpr float kLeastWait = 90, kMostWait = 120;
    // A reward of coins even before the station has earned anything this run.
    static constexpr double kLeastCoinReward = 100;
    static constexpr float kTransitionSeconds = 1.0f;

    // A paid reward, for the run summary; not saved.
    struct Reward {
        double t = 0;  // seconds of the session played, unscaled: the player's clock
        double coins = 0;
        double diamonds = 0;
    };
    std::vector<Reward> rewards;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void SetQuestions();
    void ConferencePanelActive();
    void ClosePanel();
    void OnClickStart();
    void OnClickOptions();
    void OnClickClaimBtn();
    void CloseRewardPanel();
    // The first star of the game: the first invitation is prepared.
    void FirstStar();
    template <class T>
    static void ShuffleList(std::vector<T>& list);

    engine::Routine ShowClicksCo();
    engine::Routine PopupCompliments();
    engine::Routine DisableTransitionCo();

    void RemapRefs(const engine::RefMap& m) override;

private:
    void ShowQuestion();
    void ShowInvite();
    void RestartCountdown();
    void SetExpression(size_t e);
    void TapSound();
};

}  // namespace game
