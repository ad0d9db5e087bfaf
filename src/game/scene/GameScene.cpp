#include "engine/Runtime.h"
#include "game/scene/Content.h"
#include "game/scene/Scenes.h"
#include "game/state/SaveManager.h"

namespace game {

void BuildGameScene(engine::Scene& scene) {
    // Lets the game scene run on its own (tests); beside the start-up scene's manager
    // this one removes itself.
    auto* save = scene.CreateObject("SaveManager").AddComponent<SaveManager>();
    save->saveKey = SaveKeySetting();

    // One read of the layout serves every part of the scene built from it.
    nlohmann::json layout = LoadContent("layout");
    BuildWorld(scene, layout);
    BuildSite(scene, layout);
    BuildTraffic(scene, layout);
    BuildAmbient(scene, layout);
    BuildHud(scene);
    BuildTaskCards(scene);
    BuildConference(scene, layout);
}

}  // namespace game
