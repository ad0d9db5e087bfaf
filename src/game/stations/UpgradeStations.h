#pragma once
#include <glm/vec4.hpp>
#include <vector>

#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/rendering/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"

namespace game {

class StationManager;

// A station's upgrade panel: buys one level per tap, completes star steps, reveals the
// stations that the new star count unlocks, and holds the working copy of the station's
// values that serving reads.
class UpgradeStations : public engine::Behaviour<UpgradeStations> {
public:
    bool isMax = false;
    int curLevel = 1;
    float maxLevel = 0;
    float waitTime = 3;
    double earnAmt = 10;
    double upgradeAmt = 50;
    std::vector<int> maxLevelSteps;
    engine::Ref<engine::Text> maxT;
    engine::Ref<engine::Text> earnCoin_T;
    engine::Ref<engine::Text> upgradeCoin_T;
    engine::Ref<engine::Text> waitTime_T;
    engine::Ref<engine::Text> currLev_T;
    engine::Ref<engine::Image> levelFiller;
    glm::vec4 yellow{1.0f, 0.85f, 0.2f, 1.0f};
    glm::vec4 defaultTextColor{1.0f};
    engine::RoutineHandle coinTextColorCo;
    engine::Ref<engine::GameObject> diamondPos;
    engine::Ref<engine::Button> upgradeBtn;
    std::vector<engine::Ref<engine::Image>> stars;
    float upgradeMultiplier = 0.25f;
    float earnMultiplier = 0.15f;
    engine::Ref<StationManager> station;
    engine::Ref<engine::Animator> scaleStation;
    engine::Ref<engine::Animator> upgradeArrow;  // the panel's level-up animation
    engine::Ref<engine::ParticleSystem> upgradeFX;
    engine::Ref<engine::GameObject> diamondGO;
    int camMoveToStation = 0;

    static constexpr float kCameraFlightSeconds = 0.4f;

    void OnEnable() override;

    void UpgradeStationValue();
    void SetTextData();
    void AtMax();
    void UnlockStations();
    // The sum of the star steps: the highest level.
    float SumOfSteps() const;

    void RemapRefs(const engine::RefMap& m) override;

private:
    engine::Routine DefaultCoinText();
    engine::Routine ResetFillerCo();
    engine::Routine MoveCamera();
    void DrawPanelTexts();
    void DrawMaxed();
};

// R of the level growth: the amount in single precision times the factor, rounded to
// the nearest whole number with halves to even.
double LevelGrowth(double amount, float factor);

}  // namespace game
