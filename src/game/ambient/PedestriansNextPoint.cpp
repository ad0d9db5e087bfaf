#include "game/ambient/PedestriansNextPoint.h"

#include "engine/physics/Collider.h"
#include "game/ambient/PedestrianMovement.h"

namespace game {

void PedestriansNextPoint::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& go = other.gameObject();
    if (!IsPedestrian(go)) return;
    auto* walker = go.GetComponent<PedestrianMovement>();
    if (!walker) return;
    if (isEndPoint) {
        // It keeps heading where it was; the point it lands in sets its new heading.
        if (engine::GameObject* back = nextPoint.get()) go.transform.SetPosition(back->transform.position());
        return;
    }
    walker->nextPoint = nextPoint;
}

}  // namespace game
