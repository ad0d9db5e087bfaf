#pragma once
#include "engine/Component.h"
#include "engine/GameObject.h"

namespace game {

// A trigger point of a walkway: gives each pedestrian that steps in the point to head for
// next or, at the end of the walkway, puts it back at the start.
class PedestriansNextPoint : public engine::Behaviour<PedestriansNextPoint> {
public:
    bool isEndPoint = false;
    engine::Ref<engine::GameObject> nextPoint;  // for an end point: where to jump back to

    void OnTriggerEnter(engine::Collider& other) override;
    void RemapRefs(const engine::RefMap& m) override { nextPoint.Remap(m); }
};

}  // namespace game
