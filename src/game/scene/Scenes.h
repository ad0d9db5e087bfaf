#pragma once
#include <nlohmann/json_fwd.hpp>

namespace engine {
class GameObject;
class Runtime;
class Scene;
}  // namespace engine

namespace game {

constexpr int kStartupSceneIndex = 0;
constexpr int kGameSceneIndex = 1;

// The start-up scene: the save manager, the service start-up and a loading screen.
void BuildStartupScene(engine::Scene& scene);
// The game scene: the station, the camera and the HUD.
void BuildGameScene(engine::Scene& scene);
// The 3D surroundings of the game scene: ground, road, stations, camera rig.
void BuildWorld(engine::Scene& scene, const nlohmann::json& layout);
// The road, its route points and the stations with their slots.
void BuildSite(engine::Scene& scene, const nlohmann::json& layout);
// The car models and the spawner.
void BuildTraffic(engine::Scene& scene, const nlohmann::json& layout);
// The coin and diamond counters with their reward piles.
void BuildHud(engine::Scene& scene);
// The two boosts' buttons, badges, banner and info panel, wired to the scene's CoinManager.
void BuildBoostHud(engine::Scene& scene);
// The HUD's panels, buttons, banner, flying rewards and cursor, on the HUD's canvas.
void BuildHudPanels(engine::Scene& scene, engine::GameObject& hudCanvas);
// The offline-earnings panel and its component, on a canvas over the HUD.
void BuildOfflinePanel(engine::Scene& scene);

// The shop's cards: the vanity cards of the stations and of the site, into the two tabs
// lists, with the looks they put into the scene.
void BuildVanityCards(engine::Scene& scene, engine::GameObject& stationCards, engine::GameObject& siteCards);
// The environment items for sale, their cards appended to `cards` (the surroundings tab's
// list), and the scene objects they add and replace.
void BuildEnvShop(engine::Scene& scene, engine::GameObject& cards);

// The pedestrians and the staff figures walking the site (content/ambient.json).
void BuildAmbient(engine::Scene& scene, const nlohmann::json& layout);
// The settings panel with its switches, the tutorial, and the HUD button that opens the
// settings, on the HUD's canvases.
void BuildSettingsPanel(engine::Scene& scene, engine::GameObject& hudCanvas, engine::GameObject& panelsCanvas);

// The press conference: its room, the interview's interface, the invitation and the reward.
void BuildConference(engine::Scene& scene, const nlohmann::json& layout);

// The task cards and their catalogue, on a canvas under the HUD's panels.
void BuildTaskCards(engine::Scene& scene);

// Registers both scenes by build index and opens the start-up scene.
void RegisterScenes(engine::Runtime& runtime);

}  // namespace game
