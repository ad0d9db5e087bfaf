#pragma once
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"

namespace game {

class UpgradeList;
class UpgradeVanityGO;

// The heads-up display: the level label, the notification dots, the upgrade list, the
// renovate and shop panels, the bought banner, the flying diamond and star, the hand
// cursor, and the tap sound every piece of the interface shares.
class InGameGUI : public engine::Behaviour<InGameGUI> {
public:
    static InGameGUI* instance;

    engine::Ref<engine::GameObject> inGameGo;
    engine::Ref<engine::GameObject> upgradesListPanel;
    engine::Ref<engine::GameObject> redDot;
    engine::Ref<engine::GameObject> upgradeDoneT;
    std::vector<engine::Ref<UpgradeList>> upgradeList;
    engine::Ref<engine::GameObject> upgradeBoughtNotification;
    engine::Ref<engine::Image> boughtIcon;
    engine::Ref<engine::Text> boughtT;
    engine::RoutineHandle notifyCo;
    engine::Ref<engine::AudioSource> bgMusic;
    engine::Ref<engine::AudioSource> tap;
    std::shared_ptr<engine::AudioClip> tapAudio;
    std::shared_ptr<engine::AudioClip> clickAudio;
    engine::Ref<engine::GameObject> renovatePanel;
    engine::Ref<engine::Text> renovateBtnT;
    engine::Ref<engine::GameObject> renovateRedDot;
    engine::Ref<engine::GameObject> shopRedDot;
    engine::Ref<engine::Camera> tempCam;
    engine::Ref<engine::GameObject> hand;
    engine::Ref<engine::Image> handImg;
    std::string tapped = "hand_down", released = "hand_up";
    engine::Ref<engine::Text> level_T;
    engine::Ref<engine::GameObject> starIcon;
    engine::Ref<engine::GameObject> vanityPanel;
    engine::Ref<engine::GameObject> conferencePanel;
    engine::Ref<engine::GameObject> transition;
    engine::Ref<engine::GameObject> diamondToMove;
    engine::Ref<engine::GameObject> starToMove;
    std::vector<engine::Ref<engine::ScrollRect>> scrollViews;
    std::vector<engine::Ref<UpgradeVanityGO>> stationVanities;
    std::vector<engine::Ref<UpgradeVanityGO>> envtVanities;
    glm::vec4 blueBtnColor{0.25f, 0.55f, 0.95f, 1.0f};

    static constexpr float kBannerSeconds = 2.0f;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void OnClickUpgradeList(bool open);
    void CheckAllListButtons();
    void DisableNotify();
    void OnClickRenovatePanel(bool open);
    void OnClickOpenUpgradeVanity();
    void IsStationUnlock();
    void CheckLevelUp();
    void EnvVantiesDetials();
    void StationVanitiesDetails();
    void IsShopItemAvailbleToBuy();
    // Every vanity card's button, after coins or diamonds changed: station cards first.
    void RefreshVanityButtons();
    void MoveDiamondToPos(glm::vec3 pos);
    void MoveStarToPos(glm::vec3 pos);
    void MoveCamToItems(glm::vec3 targetPos);

    // The renovate panel's button: takes the player to the first working station that
    // can still grow, with its panel open.
    void OnClickRenovateButton();

    // Tap feedback: the clip on the shared tap source, then a short vibration.
    static void TapFeedback(bool click = false);
    // Only the sound of it, when sound is on.
    static void PlayTapClip(bool click = false);
    static void Vibrate();

    void RemapRefs(const engine::RefMap& m) override;

private:
    engine::Routine HideBannerCo();
    engine::Routine FlyCo(engine::Ref<engine::GameObject> flyer, glm::vec3 to);
    engine::Routine MoveCamToItemsCo(glm::vec3 targetPos);
    bool AllStationsAtMax() const;
    bool FirstOpenEntryAffordable() const;
    bool handShown_ = false;
};

// The level the HUD shows: "Level " and the stars earned plus one.
std::string LevelText(int starCount);

}  // namespace game
