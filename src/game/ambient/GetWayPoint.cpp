/*
 * Tells waypoint volumes by a case-sensitive search for "Pos" anywhere in the object's name.
 */
#include "game/ambient/GetWayPoint.h"

#include "engine/GameObject.h"

namespace game {

bool IsWaypointVolume(const engine::GameObject& go) { return go.name.find("Pos") != std::string::npos; }

}  // namespace game
