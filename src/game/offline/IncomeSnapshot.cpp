/*
 * Copies gameIncome into lastGameIncome, first building it from the unlocked stations' earnAmt
 * when it is 0 or less.
 */
#include "game/offline/IncomeSnapshot.h"

#include "game/state/SaveManager.h"
#include "game/stations/GasStationManager.h"
#include "game/stations/StationManager.h"
#include "game/stations/UpgradeStations.h"

namespace game {

void TakeIncomeSnapshot() {
    if (!SaveManager::Instance) return;
    SaveState& s = SaveManager::Instance->state;
    if (s.gameIncome <= 0 && GasStationManager::instance) {
        for (const auto& ref : GasStationManager::instance->stations) {
            const StationManager* station = ref.get();
            if (!station || !station->isUnlocked) continue;
            // Added to gameIncome itself, so a later snapshot finds it above 0 and does not add it
            // again: stations earning 30 and 50 give 80 once.
            if (const UpgradeStations* up = station->upgradeStation.get()) s.gameIncome += up->earnAmt;
        }
    }
    s.lastGameIncome = s.gameIncome;
}

}  // namespace game
