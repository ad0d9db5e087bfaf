#pragma once
#include <cstdint>
#include <vector>

#include "game/state/EventInfo.h"
#include "game/state/GasStationDetails.h"
#include "game/state/TabPanelsDetials.h"

namespace game {

// Everything the game keeps between sessions. The defaults are a new game. Field names and
// their order are the save file's element names and order, spellings included, so that saves
// already on devices keep loading: do not rename or reorder.
struct SaveState {
    bool isGameStarted = false;
    bool isMusicOn = true;
    bool isSoundOn = true;
    bool isVibrationOn = true;
    double totalCoins = 0;
    double totalDiamonds = 0;
    std::vector<int> stationsUnlocked;
    int CarsToSpawn = 2;
    std::vector<GasStationDetails> gasStationDetails;
    std::vector<int> addedUpgradeIndex;
    std::vector<int> questionIndex;
    int lastMaxIndex = 0;
    std::vector<int> currEventIndex;
    std::vector<EventInfo> currEvent;
    int64_t offlineRewardCurrTime = 0;  // ticks
    double offlineEarned = 0;
    int64_t maxRewardTime = 10800;
    double gameIncome = 0;
    double lastGameIncome = 0;
    double last2MinValue = 0;
    int starCount = 0;
    float playTime = 0;
    int64_t doubleCoinsStartTicks = 0;
    int64_t doubleCoinsEndTicks = 0;
    int64_t doubleCoinsTotalTicks = 0;
    float timer = 0;
    double lastDoubleCoin = 0;
    float time2xTimer = 0;
    int64_t time2xStartTicks = 0;
    int64_t time2xEndTicks = 0;
    int64_t time2xTotalTicks = 0;
    std::vector<TabPanelsDetials> stationVanityDeatils;
    std::vector<TabPanelsDetials> envVanityDeatils;
    std::vector<int> buyItemIndex;

    bool operator==(const SaveState&) const = default;
};

}  // namespace game
