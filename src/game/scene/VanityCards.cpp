// The vanity cards of the shop: each dresses a station or a feature of the site in a row
// of looks bought step by step.
#include "game/scene/Scenes.h"

namespace game {

void BuildVanityCards(engine::Scene& /*scene*/, engine::GameObject& /*stationCards*/, engine::GameObject& /*siteCards*/) {}

}  // namespace game
