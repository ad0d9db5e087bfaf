/*
 * Ties together one station's scene objects, its slots and its upgrade logic, so that other
 * classes reach them through a single component. The station's level, prices and times are not
 * here: they live in the saved record found by stationIndex and in UpgradeStations.
 */
#pragma once
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "game/stations/Stations.h"

namespace game {

class GasStationSlots;
class UpgradeArrow;
class UpgradeStations;

// One station: its kind, models, panels and service slots.
class StationManager : public engine::Behaviour<StationManager> {
public:
    // Position of this station in both the saved gasStationDetails and GasStationManager's
    // stations list, so the two must keep the same order.
    int stationIndex = 0;
    bool isUnlocked = false;
    glm::vec3 stationCamView{0.0f};
    // Star count from which UnlockStations reveals the station.
    int stationUnlockAt = 0;
    Stations stationName = Stations::petrolPump;
    std::string stationIcon;  // picture shown above cars bound for this kind
    engine::Ref<engine::GameObject> lockedGo;
    // Both a sound and a switch: its game object is set active when the station is unlocked.
    engine::Ref<engine::AudioSource> unlockedGo;
    engine::Ref<engine::GameObject> smoke;
    engine::Ref<engine::GameObject> buyPanel;
    engine::Ref<engine::Text> unlockAmtT;
    engine::Ref<engine::CanvasGroup> buyBtn;
    engine::Ref<engine::GameObject> upgradePanel;
    engine::Ref<engine::GameObject> bonusPanel;
    engine::Ref<engine::GameObject> bonusFX;
    engine::Ref<UpgradeArrow> upgradeArrow;
    std::vector<engine::Ref<engine::GameObject>> tyreLogos;
    engine::Ref<UpgradeStations> upgradeStation;
    std::vector<engine::Ref<GasStationSlots>> stationSlots;

    void Start() override;
    void IsStationUnlocked();
    void IsStationLocked();
    void ReduceWaitTime();
    void MultiplyProfit(int _multiplier);

    void RemapRefs(const engine::RefMap& m) override;
};

}  // namespace game
