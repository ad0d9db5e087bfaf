#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/rendering/Material.h"

namespace game {

class PedestrianMovement;

// Brings pedestrians onto the walkways one after another, each a copy of the template
// put at a random start point, until the most the site holds are out.
class GeneratePedestrians : public engine::Behaviour<GeneratePedestrians> {
public:
    static GeneratePedestrians* instance;

    engine::Ref<engine::GameObject> pedestrianTemplate;  // its name contains "Pedestrian_"
    std::vector<engine::Ref<engine::GameObject>> startPoint;
    std::vector<engine::Material> topM;     // upper clothing, and all of a female body
    std::vector<engine::Material> bottomM;  // lower clothing
    std::vector<engine::Material> hairM;

    int maxPedestrians = 50;  // the most out at once
    int minInterval = 2;      // whole seconds between two, both ends included
    int maxInterval = 6;
    // The most pedestrians walking at once so far.
    int mostWalking = 0;
    std::vector<engine::Ref<PedestrianMovement>> pedestrians;  // every one made, oldest first

    static constexpr float kNoStartRetry = 1.0f;  // seconds, while every start point is hidden

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    void RemapRefs(const engine::RefMap& m) override;

    engine::Routine GeneratePedestriansCo();

private:
    // A random start point among the shown ones; none when all are hidden.
    engine::GameObject* DrawStartPoint() const;
    void MakePedestrian(engine::GameObject& at);
};

}  // namespace game
