#pragma once
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/KeptForward.h"
#include "engine/KeptPlace.h"

namespace game {

class NpcWaypoints;

// A staff figure: walks its loop of waypoints at a constant pace, for ever.
class NpcCharacters : public engine::Behaviour<NpcCharacters> {
public:
    float npcSpeed = 4;     // units per second of game time
    int wayPointIndex = 0;  // the waypoint it heads for
    engine::Ref<engine::GameObject> nextWayPoint;
    // The loop it walks. Each station's staff keep to their own; empty means the scene's
    // one loop, NpcWaypoints::instance.
    engine::Ref<NpcWaypoints> npcWaypoints;

    // Every staff figure at work (stations not yet bought keep theirs hidden).
    static const std::vector<NpcCharacters*>& Working();

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void RemapRefs(const engine::RefMap& m) override;

    NpcWaypoints* Loop() const;

private:
    engine::KeptPlace to_;  // the place of nextWayPoint, which stands still
    engine::KeptForward heading_;  // its forward(), which changes only as it turns
};

// Staff waypoints are on a collision layer of their own, and a staff figure's foot listens
// to that layer only: its code acts on its loop's waypoints alone, so it is not paired with
// the walkway points, the cars' sensors and the slots it crosses.
constexpr uint32_t kWaypointLayer = 8;

}  // namespace game
