#pragma once
#include <glm/vec4.hpp>
#include <vector>

#include "engine/Component.h"
#include "engine/ui/Graphic.h"

namespace game {

class StationManager;

// A station's upgrade panel and the working copy of its values that serving reads.
// Buying levels and stars comes with the upgrade panel itself; for now it shows the
// station's figures.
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
    std::vector<engine::Ref<engine::Image>> stars;
    float upgradeMultiplier = 0.25f;
    float earnMultiplier = 0.15f;
    engine::Ref<StationManager> station;

    void OnEnable() override;
    void SetTextData();
    void AtMax();
    // The sum of the star steps: the highest level.
    float SumOfSteps() const;

    void RemapRefs(const engine::RefMap& m) override;
};

}  // namespace game
