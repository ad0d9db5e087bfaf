#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace game {

// A closed loop of waypoints, in walking order; after the last comes the first again.
struct StationWaypoints {
    std::vector<engine::Ref<engine::GameObject>> waypoints;
};

// The loop staff figures walk. Each waypoint carries a GetWayPoint marker and a trigger
// volume named with "Pos".
class NpcWaypoints : public engine::Behaviour<NpcWaypoints> {
public:
    static NpcWaypoints* instance;

    StationWaypoints stationWaypoints;

    void Awake() override;
    void OnDestroy() override;
    void RemapRefs(const engine::RefMap& m) override;

    int count() const { return static_cast<int>(stationWaypoints.waypoints.size()); }
    // Waypoint i, wrapping round the loop; none for an empty loop.
    engine::GameObject* At(int i) const;
    // The length of one lap, point to point.
    float LoopLength() const;
};

}  // namespace game
