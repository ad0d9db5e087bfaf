#include "game/ambient/PedestrianMovement.h"

#include <algorithm>

#include "engine/SameBits.h"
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

// Inline: it runs for every walker every frame.
[[gnu::always_inline]] inline glm::vec3 PedestrianMovement::Heading(const engine::Transform& t) {
    if (t.parent()) return t.forward();  // not as the game makes walkers: not kept
    // Compared where it lies, without a copy: this runs for every walker every frame.
    const glm::quat& r = t.localRotation();
    if (!engine::SameBits(r, headingOf_)) {
        headingOf_ = r;
        heading_ = r * glm::vec3(0, 0, 1);  // as transform().forward() makes it
    }
    return heading_;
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
    const glm::vec3 forward = Heading(t);
    body->velocity = forward * moveSpeed;
    FaceFlat(t, forward, aim_.Of(target->transform));
}

void PedestrianMovement::RemapRefs(const engine::RefMap& m) {
    nextPoint.Remap(m);
    rb.Remap(m);
}

}  // namespace game
