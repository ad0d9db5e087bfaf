#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace game {

class FigureRenderer;

// The parts of a pedestrian that its dressing switches: one of two bodies, hair or a
// hat, face details, sunglasses and a handbag, coloured from the generator's lists.
class PedestrianDetails : public engine::Behaviour<PedestrianDetails> {
public:
    bool isGirl = false;
    engine::Ref<FigureRenderer> boy;   // slots: top, bottom
    engine::Ref<FigureRenderer> girl;  // three slots, all drawn from the tops
    engine::Ref<engine::GameObject> eyes;
    engine::Ref<engine::GameObject> head;
    std::vector<engine::Ref<FigureRenderer>> boy_hairs;
    std::vector<engine::Ref<FigureRenderer>> boy_hat;
    std::vector<engine::Ref<FigureRenderer>> girl_hairs;
    engine::Ref<FigureRenderer> mouth;
    engine::Ref<FigureRenderer> moustache;
    std::vector<engine::Ref<FigureRenderer>> shades;
    engine::Ref<engine::GameObject> bag;

    // Dressed on its first frame, so every copy of the template looks its own; what it
    // does not wear is then let go, as the frame loop visits every part of every figure.
    void Start() override {
        SetDefault();
        DropUnworn();
    }
    void SetDefault();
    void DropUnworn();
    void SetGirlAttire();
    void SetBoyAttire();
    void RemapRefs(const engine::RefMap& m) override;
};

}  // namespace game
