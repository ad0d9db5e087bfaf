#include "game/ambient/PedestrianMovement.h"

#include <algorithm>

#include "engine/physics/Rigidbody.h"
#include "platform/Services.h"

namespace game {

bool IsPedestrian(const engine::GameObject& go) { return go.name.find("Pedestrian_") != std::string::npos; }

namespace {
std::vector<PedestrianMovement*> g_walking;

// Figures stay upright: they turn about the vertical only. Standing on the point they keep
// their heading, and so they do while it already points at the point to within 1e-5 rad
// (walking straight at it, the usual case): a turn is two roots and a division, and this
// test none.
void FaceFlat(engine::Transform& t, const glm::vec3& forward, const glm::vec3& target) {
    const glm::vec3 at = t.position();
    const float dx = target.x - at.x, dz = target.z - at.z;
    if (dx * dx + dz * dz < 1e-8f || engine::HeadsAt(forward, at, target, 1e-5f)) return;
    t.TurnToward(target, 1e-8f);
}
}  // namespace

const std::vector<PedestrianMovement*>& PedestrianMovement::Walking() { return g_walking; }

void PedestrianMovement::Awake() {
    if (!rb) rb = engine::Ref<engine::Rigidbody>(gameObject().GetComponent<engine::Rigidbody>());
}

void PedestrianMovement::OnEnable() { g_walking.push_back(this); }
void PedestrianMovement::OnDisable() { std::erase(g_walking, this); }

void PedestrianMovement::Start() { moveSpeed = platform::Services::Current().random->Range(1.0f, speed); }

engine::Rigidbody* PedestrianMovement::Body() {
    return ownBody_.Get(rb, [this](const engine::Rigidbody& body) { return &body.gameObject() == &gameObject(); });
}

void PedestrianMovement::Update() {
    engine::Rigidbody* body = Body();
    if (!body) return;
    engine::GameObject* target = nextPoint.get();
    if (!target) {
        // No point to head for (never given one, or it is gone): it stands still.
        body->velocity = glm::vec3(0.0f);
        return;
    }
    engine::Transform& t = transform();
    const glm::vec3 forward = heading_.Of(t);
    body->velocity = forward * moveSpeed;
    FaceFlat(t, forward, aim_.Of(target->transform));
}

void PedestrianMovement::RemapRefs(const engine::RefMap& m) {
    nextPoint.Remap(m);
    rb.Remap(m);
}

}  // namespace game
