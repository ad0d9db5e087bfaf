// The people of the site: pedestrians walking the sidewalks and staff at the stations.
#include "game/scene/Scenes.h"

namespace game {

void BuildAmbient(engine::Scene& /*scene*/, const nlohmann::json& /*layout*/) {}

}  // namespace game
