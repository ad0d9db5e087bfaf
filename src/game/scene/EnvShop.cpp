// The environment items of the shop: decorations bought once with diamonds that then stand
// in the scene for good.
#include "game/scene/Scenes.h"

namespace game {

void BuildEnvShop(engine::Scene& /*scene*/, engine::GameObject& /*cards*/) {}

}  // namespace game
