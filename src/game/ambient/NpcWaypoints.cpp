/*
 * Holds a loop of waypoints and numbers their markers on Awake() by place in the list, which lets
 * a walker tell its target's trigger from another's.
 */
#include "game/ambient/NpcWaypoints.h"

#include <glm/geometric.hpp>

#include "game/ambient/GetWayPoint.h"

namespace game {

NpcWaypoints* NpcWaypoints::instance = nullptr;

void NpcWaypoints::Awake() {
    instance = this;
    int i = 0;
    for (const auto& w : stationWaypoints.waypoints) {
        if (w) {
            if (auto* marker = w->GetComponent<GetWayPoint>()) marker->waypointNumber = i;
        }
        // Empty entries are counted too, so a marker's number stays equal to the index At() takes.
        ++i;
    }
}

void NpcWaypoints::OnDestroy() {
    // A loop that woke later may have taken the pointer over, and it must keep it.
    if (instance == this) instance = nullptr;
}

engine::GameObject* NpcWaypoints::At(int i) const {
    const int n = count();
    if (n == 0) return nullptr;
    // The second modulo brings negative indexes into range: with n = 4, -1 gives 3.
    return stationWaypoints.waypoints[static_cast<size_t>(((i % n) + n) % n)].get();
}

float NpcWaypoints::LoopLength() const {
    float length = 0;
    for (int i = 0; i < count(); ++i) {
        engine::GameObject* a = At(i);
        // At() wraps, so the last leg leads back to the first waypoint.
        engine::GameObject* b = At(i + 1);
        if (a && b) length += glm::distance(a->transform.position(), b->transform.position());
    }
    return length;
}

void NpcWaypoints::RemapRefs(const engine::RefMap& m) {
    for (auto& w : stationWaypoints.waypoints) w.Remap(m);
}

}  // namespace game
