// Functions the page calls: the save buttons, and the figures a test driver reads. Each
// answers in JSON text that lives until the next call.
#include <emscripten.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>

#include "app/Game.h"
#include "app/SaveTool.h"
#include "app/Taps.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/physics/Collider.h"
#include "game/stations/GasStationManager.h"
#include "game/stations/StationManager.h"
#include "game/stations/UpgradeArrow.h"
#include "game/state/SaveManager.h"
#include "web/Page.h"

namespace {

std::string answer;

const char* Answer(const nlohmann::json& j) {
    answer = j.dump();
    return answer.c_str();
}

game::StationManager* Station(int n) {
    auto* registry = game::GasStationManager::instance;
    if (!registry || n < 0 || static_cast<size_t>(n) >= registry->stations.size()) return nullptr;
    return registry->stations[static_cast<size_t>(n)].get();
}

bool Shown(const engine::Ref<engine::GameObject>& go) { return go && go->activeInHierarchy(); }

}  // namespace

extern "C" {

// `save export` / `save show` on the page's store: {"status": exit status, "out", "err"}.
EMSCRIPTEN_KEEPALIVE const char* roadside_save_tool(const char* verb) {
    std::ostringstream out, err;
    const int status = app::RunSaveTool({"save", verb}, "", out, err);
    return Answer({{"status", status}, {"out", out.str()}, {"err", err.str()}});
}

// The running game as its save records it, and the front end's figures.
EMSCRIPTEN_KEEPALIVE const char* roadside_summary() {
    app::Game* game = web::CurrentGame();
    nlohmann::json j = {{"inGame", game && game->inGameScene()},
                        {"frames", web::FramesDrawn()},
                        {"frameMs", web::FrameMs()},
                        {"pointerEdges", web::PointerEdges()},
                        {"lastPointer", {web::LastPointer().x, web::LastPointer().y}},
                        {"firstFrameMs", web::FirstFrameMs()},
                        {"firstSceneFrameMs", web::FirstSceneFrameMs()}};
    if (game) j["screen"] = {game->runtime().screen.width, game->runtime().screen.height};
    if (game::SaveManager* save = game::SaveManager::Instance; save && game && game->inGameScene()) {
        save->UpdateState();
        j["live"] = app::DescribeSave(save->state);
        j["progressSaved"] = save->ProgressSaved();
        auto panels = nlohmann::json::array();
        for (int n = 0; game::StationManager* s = Station(n); ++n)
            panels.push_back({{"unlocked", s->isUnlocked}, {"upgradePanel", Shown(s->upgradePanel)}, {"buyPanel", Shown(s->buyPanel)}});
        j["panels"] = panels;
    }
    return Answer(j);
}

// Where a finger would press, in the canvas's CSS pixels: "station:N" (the station, or
// its lot while for sale), "upgrade:N" and "buy:N" (the buttons of its open panel),
// "ui:NAME" (a shown interface element of that name). Null when it cannot be pressed now.
EMSCRIPTEN_KEEPALIVE const char* roadside_point(const char* what) {
    app::Game* game = web::CurrentGame();
    const std::string w = what;
    const auto colon = w.find(':');
    if (!game || colon == std::string::npos) return Answer(nullptr);
    engine::Runtime& rt = game->runtime();
    const std::string kind = w.substr(0, colon), arg = w.substr(colon + 1);
    game::StationManager* s = kind == "ui" ? nullptr : Station(std::atoi(arg.c_str()));
    std::optional<glm::vec2> p;
    if (kind == "ui") {
        if (engine::GameObject* element = rt.Find(arg)) p = app::UiPoint(rt, *element);
    } else if (s && kind == "station") {
        engine::GameObject* model =
            s->isUnlocked ? (s->upgradeArrow ? &s->upgradeArrow->gameObject() : nullptr) : s->lockedGo.get();
        if (auto* target = model ? model->GetComponent<engine::Collider>() : nullptr) p = app::ScenePoint(rt, *target);
    } else if (s && (kind == "upgrade" || kind == "buy")) {
        const engine::Ref<engine::GameObject>& panel = kind == "upgrade" ? s->upgradePanel : s->buyPanel;
        engine::GameObject* button =
            Shown(panel) ? app::FindShown(*panel, kind == "upgrade" ? "UpgradeButton" : "BuyButton", 6) : nullptr;
        if (button) p = app::UiPoint(rt, *button);
    }
    if (!p) return Answer(nullptr);
    const glm::vec2 css = web::ScreenToCss(*p);
    return Answer({{"x", css.x}, {"y", css.y}});
}

}
