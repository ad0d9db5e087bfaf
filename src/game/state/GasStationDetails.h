#pragma once

namespace game {

// One fuel / service station's progress. Field order is the order of the save file.
struct GasStationDetails {
    bool isMaxed = false;
    int currLevel = 0;
    int currStepLvl = 0;
    int stepIndex = 0;
    float waitTime = 0;
    double earnAmt = 0;
    double upgradeAmt = 0;

    bool operator==(const GasStationDetails&) const = default;
};

}  // namespace game
