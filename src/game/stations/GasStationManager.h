#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace game {

class StationManager;
class GasStationSlots;

// The registry of every station, and of the slots cars are routed to.
class GasStationManager : public engine::Behaviour<GasStationManager> {
public:
    static GasStationManager* instance;

    std::vector<engine::Ref<StationManager>> stations;
    std::vector<engine::Ref<engine::GameObject>> stationLockSets;  // parallel to stations
    std::vector<engine::Ref<GasStationSlots>> unlockedSlots;
    std::string gray = "button_gray", green = "button_green", white = "button_white";
    std::string star_D = "star_dark", star_Y = "star_yellow";

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // A buying button shows green while usable and gray otherwise.
    void ShowUsable(engine::GameObject& button, bool usable) const;

    void RemapRefs(const engine::RefMap& m) override;

private:
    void NewRecords(size_t from);
    void DrawStars(StationManager& station);
};

}  // namespace game
