/*
 * Works out where a task's progress begins by reading the game's present state: owned stations and
 * their levels, the star count and the upgrades already added. Kinds with nothing to read keep the
 * progress passed in. EventsManager asks at launch and at each assignment, after the stations have
 * set themselves up, and stores the answer on the card.
 */
#include "game/events/StartingProgress.h"

#include "game/state/SaveManager.h"
#include "game/stations/GasStationManager.h"
#include "game/stations/StationManager.h"
#include "game/stations/UpgradeStations.h"
#include "game/ui/InGameGUI.h"
#include "platform/Services.h"

namespace game {

namespace {

// The first station of a kind in the registry, if it is owned.
const StationManager* FirstOwned(Stations kind) {
    const GasStationManager* registry = GasStationManager::instance;
    if (!registry) return nullptr;
    for (const auto& ref : registry->stations) {
        const StationManager* s = ref.get();
        // The first match decides: if it is still locked the search ends with null, even if a
        // later station of the same kind is owned.
        if (s && s->stationName == kind) return s->isUnlocked ? s : nullptr;
    }
    return nullptr;
}

float LevelOr(Stations kind, float progress) {
    const StationManager* s = FirstOwned(kind);
    return s && s->upgradeStation ? static_cast<float>(s->upgradeStation->curLevel) : progress;
}

float OwnedOr(Stations kind, float progress, float goal) { return FirstOwned(kind) ? goal : progress; }

}  // namespace

float StartingProgress(EventType_ kind, float progress, float goal, TaskMoment moment) {
    const SaveState& s = SaveManager::Instance->state;
    switch (kind) {
        // A timer's progress is the seconds left, so a relaunch starts it over: a 90-second task
        // saved with 20 left begins at 90 again.
        case EventType_::TIMER: return moment == TaskMoment::Launch ? goal : progress;
        case EventType_::STARS: return static_cast<float>(s.starCount + 1);
        case EventType_::UPGRADE_LIST: {
            // Never ask for more entries than are left to buy.
            const int entries = InGameGUI::instance ? static_cast<int>(InGameGUI::instance->upgradeList.size()) : 0;
            const float left = static_cast<float>(entries - static_cast<int>(s.addedUpgradeIndex.size()));
            // With 20 entries and 17 added, 3 are left: a goal of 5 starts at 2, so buying those 3
            // finishes it, while a goal of 2 keeps its progress. With none left the task starts
            // complete.
            if (left <= 0) return goal;
            return goal > left ? goal - left : progress;
        }
        case EventType_::BUY_DIESEL: {
            const float v = OwnedOr(Stations::Diesel, progress, goal);
            if (moment == TaskMoment::Assignment) platform::WriteLog(std::string(FirstOwned(Stations::Diesel) ? "True" : "False") + " Buy Diesel");
            return v;
        }
        case EventType_::BUY_CAR_WASH: return OwnedOr(Stations::carWash, progress, goal);
        case EventType_::BUY_TYRE: return OwnedOr(Stations::tyre, progress, goal);
        case EventType_::UPGRADE_PETROL_L10:
        case EventType_::UPGRADE_PETROL_L45: return LevelOr(Stations::petrolPump, progress);
        case EventType_::UPGRADE_DIESEL_L70: return LevelOr(Stations::Diesel, progress);
        case EventType_::UPGRADE_TYRE_L90: return LevelOr(Stations::tyre, progress);
        case EventType_::UPGRADE_CAR_WASH_L90: return LevelOr(Stations::carWash, progress);
        // Kinds that count events, such as cars served, have no state to read and carry on from
        // the saved figure.
        default: return progress;
    }
}

}  // namespace game
