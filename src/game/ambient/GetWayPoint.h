#pragma once
#include "engine/Component.h"

namespace game {

// Marks a waypoint of a staff loop with its place in the loop.
class GetWayPoint : public engine::Behaviour<GetWayPoint> {
public:
    int waypointNumber = 0;
};

// True for the trigger volumes of staff waypoints: they are recognised by their names.
bool IsWaypointVolume(const engine::GameObject& go);

}  // namespace game
