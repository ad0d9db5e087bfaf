// The settings panel, its switches and the tutorial.
#include "game/scene/Scenes.h"

namespace game {

void BuildSettingsPanel(engine::Scene& /*scene*/, engine::GameObject& /*hudCanvas*/, engine::GameObject& /*panelsCanvas*/) {}

}  // namespace game
