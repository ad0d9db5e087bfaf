#pragma once
#include <functional>
#include <glm/gtc/quaternion.hpp>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "game/GameFixture.h"
#include "game/scene/Scenes.h"
#include "game/state/SaveHelper.h"
#include "game/state/SaveManager.h"
#include "game/ui/SettingsGUI.h"
#include "game/stations/GasStationManager.h"
#include "game/stations/GasStationSlots.h"
#include "game/stations/StationManager.h"
#include "game/stations/UpgradeStations.h"
#include "game/traffic/CarMovement.h"
#include "game/traffic/CarRoute.h"
#include "game/traffic/CarSpawner.h"
#include "game/traffic/CarStopByPointCol.h"

// The real game scene, opened straight away (no start-up scene), on scriptable services.
struct SiteFixture : GameFixture {
    // Runs before the scene opens, to shape the saved game it starts from.
    std::function<void(game::SaveState&)> savedGame;
    int madeByTest = 0;
    bool skipTutorial = true;

    void OpenGame() {
        if (savedGame) {
            // A save in the store, as a previous run would have left it.
            game::SaveState s;
            savedGame(s);
            store.values["RoadsideSave"] = game::SaveHelper::Serialize(s);
        }
        rt->RegisterScene(game::kGameSceneIndex, "Game", game::BuildGameScene);
        rt->LoadScene(game::kGameSceneIndex);
        Frame();
        // A first launch opens the tutorial over everything; tests of other things put it away.
        if (skipTutorial && game::SettingsGUI::instance) engine::SetActive(game::SettingsGUI::instance->tutorialPanel, false);
    }
    game::SaveState& state() { return game::SaveManager::Instance->state; }
    game::CarSpawner& spawner() { return *game::CarSpawner::Insatnce; }
    game::GasStationManager& registry() { return *game::GasStationManager::instance; }
    game::StationManager& station(int i) { return *registry().stations[static_cast<size_t>(i)]; }
    game::GasStationSlots& slot(int station, int k) { return *this->station(station).stationSlots[static_cast<size_t>(k)]; }
    game::CarRoute& decisionPoint() {
        return *rt->Find("DecisionPoint")->GetComponent<game::CarRoute>();
    }

    // A car placed by hand, named as the spawner names cars, already given a slot
    // unless `queued`.
    game::CarMovement& PlaceCar(glm::vec3 at, float heading, game::Stations kind = game::Stations::petrolPump,
                                bool queued = false) {
        engine::GameObject& templ = spawner().carObj[0]->gameObject();
        engine::GameObject& go = rt->Instantiate(templ, at, engine::QuatFromEuler({0, heading, 0}));
        go.name = "Car_Test_" + std::to_string(madeByTest++);
        auto* car = go.GetComponent<game::CarMovement>();
        car->carStation = kind;
        if (queued) spawner().carsInQueue.emplace_back(car);
        return *car;
    }
    glm::vec2 ScreenPointOf(const game::CarMovement& car) {
        glm::vec3 p = engine::Camera::main()->WorldToScreenPoint(car.transform().position() + glm::vec3(0, 1.2f, 0));
        return {p.x, p.y};
    }
    void Tap(const game::CarMovement& car) {
        glm::vec2 p = ScreenPointOf(car);
        rt->input.PointerDown(p);
        Frame();
        rt->input.PointerUp(p);
        Frame();
    }
};

