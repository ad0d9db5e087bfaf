#pragma once
#include <optional>

#include "game/state/EventInfo.h"
#include "game/stations/Stations.h"
#include "game/traffic/CarTypes.h"

namespace game::tasks {

// The one way play reaches the task cards: every card of this kind (and this qualifier,
// when one is given) gains the amount and checks whether it is done.
void Report(EventType_ kind, float amount = 1, std::optional<EventType_> qualifier = std::nullopt);

// A car served at a station of this kind, which earned this much per car before bonuses.
void ReportServedCar(Stations station, CarType car, double earnAmt);
// A level bought at a station; `starStep` when it completed a star step.
void ReportStationLevel(Stations station, bool starStep);
// A station bought.
void ReportStationBought(Stations station);

// The task kind that names a station kind (PETROL for a petrol pump, ...); none for marks.
std::optional<EventType_> TaskKindOf(Stations station);

}  // namespace game::tasks
