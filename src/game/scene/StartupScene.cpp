/*
 * Builds the loading screen and registers the program's two scenes with the runtime. The startup
 * scene holds the save, level and loading objects and a canvas whose wording and colours come from
 * the "startup" content.
 */
#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"
#include "game/scene/Content.h"
#include "game/scene/Scenes.h"
#include "game/scene/UiBuilder.h"
#include "game/startup/LevelManager.h"
#include "game/startup/Loading.h"
#include "game/state/SaveManager.h"
#include "game/ui/ConstantRotation.h"

namespace game {

void BuildStartupScene(engine::Scene& scene) {
    nlohmann::json c = LoadContent("startup");

    // Made first, so the record is read before any game component wakes.
    auto* save = scene.CreateObject("SaveManager").AddComponent<SaveManager>();
    save->saveKey = SaveKeySetting();
    scene.CreateObject("LevelManager").AddComponent<LevelManager>();
    scene.CreateObject("Loading").AddComponent<Loading>();

    engine::GameObject& canvas = engine::CreateCanvas(scene, "LoadingCanvas");
    glm::vec4 bg = Color(c, "backgroundColor", {0.12f, 0.16f, 0.24f, 1.0f});
    // Shared by the title and the spinner, so one content key recolours both.
    glm::vec4 accent = Color(c, "accentColor", {1.0f, 0.75f, 0.18f, 1.0f});
    ui::AddImage(canvas, "Background", ui::Place::Stretch(), bg);
    // The fallback covers a missing key only: a title that is present but not a string, such as 5,
    // makes value() throw.
    ui::AddText(canvas, "Title", ui::Place::At({0.5f, 0.5f}, {0, 260}, {1000, 220}), c.value("title", std::string("ROADSIDE")),
                150, accent);
    ui::AddText(canvas, "Tagline", ui::Place::At({0.5f, 0.5f}, {0, 110}, {1000, 90}),
                c.value("tagline", std::string()), 58, glm::vec4(1.0f));
    auto& spinner = ui::AddImage(canvas, "Spinner", ui::Place::At({0.5f, 0.5f}, {0, -160}, {160, 160}), accent, "spinner");
    // The spinner is decoration, so it takes no pointer hits.
    spinner.raycastTarget = false;
    spinner.gameObject().AddComponent<ConstantRotation>()->z = -270.0f;
    ui::AddText(canvas, "LoadingText", ui::Place::At({0.5f, 0.0f}, {0, 220}, {1000, 80}),
                c.value("loadingText", std::string()), 46, glm::vec4(0.85f, 0.88f, 0.95f, 1.0f));
}

void RegisterScenes(engine::Runtime& runtime) {
    // Both builders are registered before the load below, so the startup index already has its
    // builder when LoadScene asks for it.
    runtime.RegisterScene(kStartupSceneIndex, "Startup", BuildStartupScene);
    runtime.RegisterScene(kGameSceneIndex, "Game", BuildGameScene);
    runtime.LoadScene(kStartupSceneIndex);
}

}  // namespace game
