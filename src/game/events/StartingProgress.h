#pragma once
#include "game/state/EventInfo.h"

namespace game {

// When a task's progress is set from the station instead of the record.
enum class TaskMoment {
    Launch,      // a card restored from the save
    Assignment,  // a card given a new catalogue entry
};

// The progress a task starts from: what the player already did counts, so a station
// already owned completes its buy task at once and a level task shows the station's level.
// `progress` is what the record or catalogue says; it stays for the kinds that count on.
float StartingProgress(EventType_ kind, float progress, float goal, TaskMoment moment);

}  // namespace game
