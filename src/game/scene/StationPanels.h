#pragma once
#include <nlohmann/json.hpp>
#include <glm/vec3.hpp>

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace game {

class StationManager;

// Where a station's tap target and markers sit, in the station's own frame.
struct StationFootprint {
    glm::vec3 centre{0.0f};
    glm::vec3 size{15.0f, 4.0f, 11.0f};
};

// The controls of one station: the tap targets on its working and locked models, the
// arrows over them, its upgrade panel and (for a station for sale) its buy panel, and
// its effects. `panels` is the canvas the panels live on.
void BuildStationControls(engine::Scene& scene, engine::GameObject& panels, StationManager& station,
                          const nlohmann::json& content, const StationFootprint& footprint);

}  // namespace game
