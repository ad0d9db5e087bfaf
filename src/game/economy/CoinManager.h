#pragma once
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace game {

// The coin and diamond totals on screen: the one number formatting, the counters with
// their count-up, the refresh after money changes, and the reward-pile flights.
class CoinManager : public engine::Behaviour<CoinManager> {
public:
    static CoinManager* instance;

    engine::Ref<engine::Text> coinT;
    engine::Ref<engine::Text> diamond_T;
    // Payouts are multiplied by this; the double-coins boost raises it.
    double coinMultiplier = 1;
    engine::RoutineHandle coinsCo;
    engine::Ref<engine::AudioSource> pileOfCoins;
    engine::Ref<engine::AudioSource> pileOfDiamonds;
    std::vector<glm::vec2> initialPos;
    std::vector<glm::quat> initialRotation;
    std::vector<glm::vec2> initialDiamondsPos;
    std::vector<glm::quat> initialDiamondsRotation;
    engine::Ref<engine::RectTransform> coinIcon;
    engine::Ref<engine::RectTransform> diamondIcon;

    static constexpr float kCountUpSeconds = 0.5f;

    static std::string ConvertCoins(double _coins);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void LerpCoins(double _oldCoins);
    engine::Routine LerpCoinsCo(double _oldCoins);
    void UpdateCoinT();
    void AddDiamonds(double _diamondToAdd);
    void RemoveDiamond(double _diamondToRemove);
    void CountCoins();
    void CountDiamonds();
    void ResetPos();

    void RemapRefs(const engine::RefMap& m) override;

private:
    void PileFlight(engine::AudioSource* pile, engine::RectTransform* icon);
    void UpdateDiamondT();
};

}  // namespace game
