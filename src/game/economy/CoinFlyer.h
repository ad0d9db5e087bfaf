#pragma once
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "engine/Component.h"
#include "engine/PressSquash.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace game {

// A car's coins, seen going into the bank: a few coin pictures leap from where it paid and
// curve up to the coin counter, which ticks up and pulses as each lands. The pictures
// are a fixed pool on the HUD; the money itself is in the bank the moment the car pays,
// only the counter waits for them (CoinManager::coinsInFlight).
class CoinFlyer : public engine::Behaviour<CoinFlyer> {
public:
    std::vector<engine::Ref<engine::Image>> pool;  // hidden while idle
    engine::Ref<engine::RectTransform> counter;    // where they land: the counter's icon
    engine::Ref<engine::PressSquash> pulse;        // the icon's pulse as one lands
    int perPayment = 5;
    float flightSeconds = 0.6f;
    float stagger = 0.06f;  // between one coin's leap and the next's
    glm::vec3 landingPulse{1.3f, 1.3f, 1.0f};

    // Sends `amount` on its way from a point in the world; false when none can go (the
    // point is off screen, the HUD hidden, every picture already flying).
    bool Launch(const glm::vec3& worldFrom, double amount);
    // Pictures in the air.
    size_t flying() const { return coins_.size(); }

    void Update() override;
    // Hidden mid-flight (the press conference, the scene closing): they all land at once.
    void OnDisable() override;
    void RemapRefs(const engine::RefMap& m) override;

private:
    struct Coin {
        size_t picture;
        float t;  // seconds since its leap; below 0 still waiting its turn
        glm::vec2 from, bend;
        double share;
    };
    void Place(const Coin& c, float u) const;
    void Land(const Coin& c);
    std::vector<Coin> coins_;
    std::vector<bool> busy_;
    unsigned launches_ = 0;
};

}  // namespace game
