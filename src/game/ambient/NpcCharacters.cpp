/*
 * Moves staff figures round a loop of waypoints. Update() walks toward nextWayPoint and stays on
 * it once there; it is the trigger event of that same waypoint that sends the figure on to the
 * next. wayPointIndex and nextWayPoint change together in Start() and OnTriggerEnter(), and the
 * index has to match the number NpcWaypoints::Awake() wrote on the marker.
 */
#include "game/ambient/NpcCharacters.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "engine/Runtime.h"
#include "engine/physics/Collider.h"
#include "game/ambient/GetWayPoint.h"
#include "game/ambient/NpcWaypoints.h"

namespace game {

namespace {
// Raw pointers to the enabled figures: OnEnable() adds one and OnDisable() must take it out again.
std::vector<NpcCharacters*> g_working;
}  // namespace

const std::vector<NpcCharacters*>& NpcCharacters::Working() { return g_working; }

void NpcCharacters::OnEnable() { g_working.push_back(this); }
void NpcCharacters::OnDisable() { std::erase(g_working, this); }

NpcWaypoints* NpcCharacters::Loop() const {
    if (NpcWaypoints* own = npcWaypoints.get()) return own;
    return NpcWaypoints::instance;
}

void NpcCharacters::Start() {
    NpcWaypoints* loop = Loop();
    // The count is tested before the modulo below, which would otherwise divide by zero.
    if (!loop || loop->count() == 0) return;
    // A starting index past the end wraps round the loop.
    wayPointIndex = ((wayPointIndex % loop->count()) + loop->count()) % loop->count();
    nextWayPoint = engine::Ref<engine::GameObject>(loop->At(wayPointIndex));
}

void NpcCharacters::Update() {
    engine::GameObject* target = nextWayPoint.get();
    if (!target) return;
    engine::Transform& t = transform();
    const glm::vec3 at = t.position();
    const glm::vec3 to = to_.Of(target->transform);
    const glm::vec3 d = to - at;
    const float left = glm::length(d);
    const float step = npcSpeed * engine::Runtime::Current().time.deltaTime;
    // Landing exactly on the point avoids overshooting it, and a distance of 0 leaves here before
    // the division by left.
    if (left <= step) {
        t.SetPosition(to);
        return;  // on the point: nothing to face
    }
    // The offset is step long: with left = 10 and step = 0.5 the figure covers a twentieth of d.
    t.SetPosition(at + d * (step / left));
    // Walking straight at the point it mostly heads there already.
    if (!engine::HeadsAt(heading_.Of(t), t.position(), to, 1e-5f)) t.TurnToward(to, 1e-8f);
}

void NpcCharacters::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& go = other.gameObject();
    if (!IsWaypointVolume(go)) return;
    auto* marker = go.GetComponent<GetWayPoint>();
    // Waypoints passed on the way, and those of other loops, are ignored.
    if (!marker || marker->waypointNumber != wayPointIndex || nextWayPoint.get() != &go) return;
    NpcWaypoints* loop = Loop();
    if (!loop || loop->count() == 0) return;
    // In a loop of 4, index 3 is followed by 0.
    wayPointIndex = (wayPointIndex + 1) % loop->count();
    nextWayPoint = engine::Ref<engine::GameObject>(loop->At(wayPointIndex));
}

void NpcCharacters::RemapRefs(const engine::RefMap& m) {
    nextWayPoint.Remap(m);
    npcWaypoints.Remap(m);
}

}  // namespace game
