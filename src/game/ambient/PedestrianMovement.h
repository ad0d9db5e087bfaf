#pragma once
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/KeptForward.h"
#include "engine/KeptPlace.h"
#include "engine/OwnPart.h"

namespace engine {
class Rigidbody;
}  // namespace engine

namespace game {

// A pedestrian walks forward at its own pace and turns to face the point it heads for;
// the walkway's trigger points hand it the next one.
class PedestrianMovement : public engine::Behaviour<PedestrianMovement> {
public:
    float moveSpeed = 0;  // units per second, drawn on the first frame
    engine::Ref<engine::GameObject> nextPoint;
    float speed = 2;  // the fastest pace it may draw
    engine::Ref<engine::Rigidbody> rb;

    // Every pedestrian out on the site, for whoever counts them.
    static const std::vector<PedestrianMovement*>& Walking();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void RemapRefs(const engine::RefMap& m) override;

private:
    // The body `rb` on the walker's own object, as the game makes them: read every frame.
    engine::OwnPart<engine::Rigidbody> ownBody_;
    engine::Rigidbody* Body();
    // Kept from frame to frame, as a walker turns only at its points and they stand still:
    // its heading, and the place of the point last aimed at for the world stamp it had then
    // (stamps are never reused).
    engine::KeptForward heading_;
    engine::KeptPlace aim_;
};

// Walkers' feet are on a collision layer of their own and listen to none (a walker has no
// code for what it steps into): only the volumes with code for a walker, the walkways'
// points, are paired with them, not every volume a walker crosses.
constexpr uint32_t kWalkerLayer = 4;

// True for the objects the walkways move: they are recognised by their names.
bool IsPedestrian(const engine::GameObject& go);

}  // namespace game
